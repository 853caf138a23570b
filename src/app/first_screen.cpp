/*
 * Leaves the start-up screen once the app data is loaded and the delay has passed. Runs may
 * overlap, since check spawns one without stopping the last; m_generation lets just the newest
 * navigate.
 */
#include "app/first_screen.h"

#include "app/routes.h"
#include "core/navigator.h"
#include "core/route_names.h"
#include "services/session_service.h"
#include "util/app_info.h"
#include "util/logger.h"
#include "util/spawn.h"

#include <QCoroTimer>

namespace ravo {

FirstScreen::FirstScreen(Navigator &navigator, SessionService &session, AppInfoSource &source,
                         std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent), m_navigator(navigator), m_session(session), m_source(source), m_delay(delay)
{
}

QString FirstScreen::target(const QString &udid, bool hasToken)
{
    return !udid.isEmpty() && hasToken ? routes::home : routes::welcome;
}

void FirstScreen::check()
{
    spawn(run(), QStringLiteral("first screen"));
}

QCoro::Task<> FirstScreen::run()
{
    // A newer check (the screen was rebuilt) supersedes this one.
    const quint64 generation = ++m_generation;
    co_await AppInfo::instance().init(m_source);
    const QString next = target(AppInfo::instance().udid, m_session.isLogged());
    // Counted from the end of init: if that takes 1 s and the delay is 2 s, the screen changes
    // after about 3 s. The target is already fixed by then.
    co_await QCoro::sleepFor(m_delay);
    if (generation == m_generation)
        m_navigator.replaceAll(next);
}

void FirstScreen::resumed()
{
    const auto &stack = m_navigator.stack();
    // Two entries are needed because the one below the top is read at size() - 2.
    if (stack.size() < 2 || stack.back()->kind() == RouteEntry::Kind::Page)
        return;
    const RouteEntry *below = stack[stack.size() - 2];
    if (below->name() != routes::startup)
        return;
    m_navigator.remove(stack.back());
    check();
}

} // namespace ravo
