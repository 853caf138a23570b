#pragma once

#include "service_options.h"

#include <QObject>
#include <memory>

namespace ravo::service {

// Wires the emulator together: state, node fleet, routers and the two listeners.
class ServiceApp : public QObject
{
    Q_OBJECT
public:
    explicit ServiceApp(QObject *parent = nullptr);
    ~ServiceApp() override;

    // Starts everything; false with `problem` set when it cannot run.
    bool start(const ServiceOptions &options, QString *problem);

    // The lines the emulator prints once it serves: base_url=, secure_url=, admin_url=, ...
    QStringList announcement() const;

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

} // namespace ravo::service
