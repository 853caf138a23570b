/*
 * Declares one registration function per handler module and an inline helper that runs them all
 * against the same router, so one call makes every module's methods reachable.
 */
#pragma once

namespace ravo::service {

// A forward declaration is enough, because the router is only passed on by reference here.
class RpcRouter;

// Each module's methods, as the catalogue tables them (module, version, parameters).
void registerUserMethods(RpcRouter &router);
void registerNodeMethods(RpcRouter &router);
void registerPlanMethods(RpcRouter &router);
void registerOrderMethods(RpcRouter &router);
void registerCouponMethods(RpcRouter &router);
void registerTicketMethods(RpcRouter &router);
void registerShareMethods(RpcRouter &router);
void registerSystemMethods(RpcRouter &router);

inline void registerAllMethods(RpcRouter &router)
{
    registerUserMethods(router);
    registerNodeMethods(router);
    registerPlanMethods(router);
    registerOrderMethods(router);
    registerCouponMethods(router);
    registerTicketMethods(router);
    registerShareMethods(router);
    registerSystemMethods(router);
}

} // namespace ravo::service
