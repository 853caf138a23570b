#pragma once

#include "net/http_message.h"

#include <QObject>
#include <functional>

namespace ravo::service {

class DohTable;
class FaultInjector;
class RpcRouter;
class StaticAssets;

// Everything the HTTPS port serves: the health probe, the JSON-RPC API, DNS-over-HTTPS
// and the generated pictures, behind the faults tests inject.
class FrontRouter : public QObject, public RequestHandler
{
    Q_OBJECT
public:
    FrontRouter(RpcRouter &rpc, DohTable &dns, StaticAssets &assets, FaultInjector &faults,
                std::function<void()> afterCall, QObject *parent = nullptr);

    void handle(const HttpRequest &request, Responder respond) override;

private:
    HttpResponse route(const HttpRequest &request);

    RpcRouter &_rpc;
    DohTable &_dns;
    StaticAssets &_assets;
    FaultInjector &_faults;
    std::function<void()> _afterCall;
};

} // namespace ravo::service
