/*
 * Holds the path strings that identify routes, one shared constant per path. As inline variables
 * they are single objects across the program, however many source files include the header.
 * QStringLiteral lays out the text at compile time, so passing a constant by value to the
 * navigator copies no characters.
 */
#pragma once
// The name of every route. Code that opens a route names it through these constants, so a
// mistyped path fails to compile instead of opening the start-up page.
#include <QString>

namespace ravo::routes {

inline const QString startup = QStringLiteral("/startup");
inline const QString welcome = QStringLiteral("/welcome");
// The slashes are only part of the text: nothing here links a path to its prefix, so this route
// and "/welcome" are separate names that each need their own route definition.
inline const QString welcomeInviterCode = QStringLiteral("/welcome/inviter_code");
inline const QString login = QStringLiteral("/login");
inline const QString forgot = QStringLiteral("/forgot");
inline const QString forgotAccountByOrder = QStringLiteral("/forgot/account_by_order");
inline const QString forgotPasswordByOrder = QStringLiteral("/forgot/password_by_order");
inline const QString forgotPasswordByEmail = QStringLiteral("/forgot/password_by_email");
inline const QString forgotNewPasswordByEmail = QStringLiteral("/forgot/new_password_by_email");
// Navigator::go takes any string, so a literal path written in QML is not checked against these
// constants. When a value changes, search for its text as well as for the constant.
inline const QString home = QStringLiteral("/home");
inline const QString nodes = QStringLiteral("/nodes");
inline const QString plans = QStringLiteral("/plans");
inline const QString plansCoupons = QStringLiteral("/plans/coupons");
inline const QString pay = QStringLiteral("/pay");
inline const QString web = QStringLiteral("/web");
inline const QString share = QStringLiteral("/share");
inline const QString personal = QStringLiteral("/personal");
inline const QString personalEmail = QStringLiteral("/personal/email");
inline const QString personalPassword = QStringLiteral("/personal/password");
inline const QString personalPlans = QStringLiteral("/personal/plans");
// Differs from plansCoupons: "/personal/coupons" and "/plans/coupons" share a last segment but are
// different routes, so compare whole paths.
inline const QString personalCoupons = QStringLiteral("/personal/coupons");
inline const QString personalRedeem = QStringLiteral("/personal/redeem");
inline const QString personalOrders = QStringLiteral("/personal/orders");
inline const QString personalDevices = QStringLiteral("/personal/devices");
inline const QString personalInviterCode = QStringLiteral("/personal/inviter_code");
inline const QString settings = QStringLiteral("/settings");
// Top-level despite its place among the settings constants: a test for the prefix "/settings"
// would not match "/network_test".
inline const QString networkTest = QStringLiteral("/network_test");
inline const QString settingsSocksPort = QStringLiteral("/settings/socks_port");
inline const QString settingsSmartUrl = QStringLiteral("/settings/smart_url");
inline const QString settingsSmartUrlEdit = QStringLiteral("/settings/smart_url/edit");
inline const QString settingsSmartUrlEditStrategy = QStringLiteral("/settings/smart_url/edit/strategy");
inline const QString settingsProxyApp = QStringLiteral("/settings/proxy_app");
inline const QString support = QStringLiteral("/support");
inline const QString about = QStringLiteral("/about");
inline const QString supportQa = QStringLiteral("/support/qa");
inline const QString supportTickets = QStringLiteral("/support/tickets");
inline const QString supportTicketsCreate = QStringLiteral("/support/tickets/create");
inline const QString supportTicketsDetail = QStringLiteral("/support/tickets/detail");
inline const QString supportTicketsDetailResponse = QStringLiteral("/support/tickets/detail/response");
inline const QString protocolsService = QStringLiteral("/protocols/service");
inline const QString protocolsPrivate = QStringLiteral("/protocols/private");
inline const QString diagnose = QStringLiteral("/diagnose");

} // namespace ravo::routes
