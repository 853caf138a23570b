#pragma once

namespace ravo::service {

class Store;
class Accounts;

// The catalogue every start serves: node groups, plans, FAQ, banners, websites,
// comparison table.
void seedCatalogue(Store &store);

// Demo accounts covering every case the screens tell apart, for a fresh state.
void seedAccounts(Accounts &accounts);

} // namespace ravo::service
