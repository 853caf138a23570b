#pragma once
// Running the app in a test as RavoVPN starts it, without the host: the test stand-ins in
// place of the host's facilities, and the API client pointed at a service emulator.
#include <QString>

#include <functional>

namespace ravo {
class Registry;
}

namespace ravo::test {

class RecordingLauncher;

// Registers folders under `root`, a machine of its own, the package, a recording browser
// (announced through `onLaunch`), the real clipboard and ICMP echo; gives the browser back.
RecordingLauncher *registerTestFacilities(Registry &registry, const QString &root, std::function<void()> onLaunch);

// Writes the service's addresses where the API client reads them at start.
void useService(Registry &registry, const QString &baseUrl, const QString &secureUrl);

} // namespace ravo::test
