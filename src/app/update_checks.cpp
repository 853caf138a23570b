/*
 * Wires the version checker to two triggers by installing callbacks. The home callback runs
 * quietly on one checker created up front and owned by the home controller; the screen callback
 * runs interactively on a checker looked up or created at each call. Both end in runCheck(), and
 * the stored closures hold plain references, so the registry and the navigator must outlive them.
 */
#include "app/update_checks.h"

#include "services/links.h"
#include "app/screen_helpers.h"
#include "controllers/connect/home_controller.h"
#include "core/navigator.h"
#include "core/registry.h"
#include "services/version.h"

#include <QPointer>

namespace ravo {

namespace {

// The url is taken by value so that the coroutine owns it across the await. With no Links service
// registered the task simply finishes.
QCoro::Task<> openLink(Registry &registry, QString url)
{
    if (auto *links = registry.find<Links>())
        co_await links->openOrSay(std::move(url));
}

Version *createVersion(Registry &registry, QObject *owner)
{
    return new Version(registry, [&registry](QString url) { return openLink(registry, std::move(url)); }, owner);
}

// The checker of the page on top: it lives as long as that opening of the page.
Version *pageVersion(Registry &registry, const Navigator &navigator)
{
    const auto &stack = navigator.stack();
    // Walks from the top of the stack down: with page A, page B and a non-page entry on top, it
    // settles on page B.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->kind() != RouteEntry::Kind::Page)
            continue;
        if (auto *existing = (*it)->findChild<Version *>(QString(), Qt::FindDirectChildrenOnly))
            return existing;
        // Parented to the route entry, so the next check finds it again through findChild() and it
        // is deleted with the entry.
        return createVersion(registry, *it);
    }
    return nullptr;
}

// A null pointer, from a stack without pages or a checker already deleted, ends the task without a
// check.
QCoro::Task<> runCheck(QPointer<Version> version, bool interactive)
{
    if (version)
        co_await version->checkVersion(interactive);
}

} // namespace

void installHomeUpdateCheck(Registry &registry, HomeController &home)
{
    QPointer<Version> version = createVersion(registry, &home);
    home.setVersionCheck([version] { return runCheck(version, false); });
}

void installScreenUpdateCheck(Registry &registry, Navigator &navigator, ScreenHelpers &helpers)
{
    helpers.setUpdateCheck(
        [&registry, &navigator] { return runCheck(pageVersion(registry, navigator), true); });
}

} // namespace ravo
