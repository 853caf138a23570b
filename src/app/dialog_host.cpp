/*
 * Turns dialog requests into changes of the navigator's stack, where pages and dialogs lie
 * together. Constructing the object makes it the current DialogHost. The closing methods check
 * that an entry is not a page before they remove it; back alone passes a page on to be popped.
 */
#include "app/dialog_host.h"

#include "core/navigator.h"

#include <algorithm>

namespace ravo {

namespace {
// Null gives false, so callers may pass the result of a failed cast.
bool isDialog(const RouteEntry *entry)
{
    return entry && entry->kind() != RouteEntry::Kind::Page;
}

// An entry whose hasName property is not true yields nullopt, whatever name() returns.
std::optional<QString> dialogName(const RouteEntry &entry)
{
    if (!entry.property("hasName").toBool())
        return std::nullopt;
    return entry.name();
}
} // namespace

NavigatorDialogHost::NavigatorDialogHost(Navigator &navigator, QObject *parent)
    : QObject(parent), m_navigator(navigator)
{
    DialogHost::setCurrent(this);
}

NavigatorDialogHost::~NavigatorDialogHost()
{
    // Another host may have become current meanwhile; it then stays in place.
    if (DialogHost::current() == this)
        DialogHost::setCurrent(nullptr);
}

bool NavigatorDialogHost::hasScreen() const
{
    return !m_navigator.stack().empty();
}

std::optional<QString> NavigatorDialogHost::currentName() const
{
    return m_navigator.currentName();
}

void NavigatorDialogHost::openRoute(const QString &path)
{
    m_navigator.go(path);
}

QCoro::Task<QVariant> NavigatorDialogHost::openDialog(std::optional<QString> name, QString screen, QObject *payload,
                                                      bool dismissible)
{
    return m_navigator.openDialog(std::move(name), std::move(screen), payload, RouteEntry::Kind::Dialog, dismissible);
}

bool NavigatorDialogHost::closeTopDialog(const std::function<bool(const std::optional<QString> &)> &match,
                                         const QVariant &result)
{
    // Looks at the top entry alone: a matching dialog further down stays open and the call returns
    // false.
    RouteEntry *top = m_navigator.current();
    if (!isDialog(top) || !match(dialogName(*top)))
        return false;
    m_navigator.remove(top, result);
    return true;
}

void NavigatorDialogHost::closeDialog(QObject *payload, const QVariant &result)
{
    // Returns right after the removal, because remove changes the stack this loop walks.
    for (RouteEntry *entry : m_navigator.stack()) {
        if (isDialog(entry) && entry->payload() == payload) {
            m_navigator.remove(entry, result);
            return;
        }
    }
}

void NavigatorDialogHost::dismiss(QObject *entry)
{
    auto *route = qobject_cast<RouteEntry *>(entry);
    if (!isDialog(route) || !route->dismissible())
        return;
    const auto &stack = m_navigator.stack();
    // An entry that has already left the stack is ignored, so it is not removed twice.
    if (std::find(stack.begin(), stack.end(), route) != stack.end())
        m_navigator.remove(route, {});
}

void NavigatorDialogHost::back()
{
    RouteEntry *top = m_navigator.current();
    // A dialog that is not dismissible swallows the request, so the page beneath it is not popped.
    if (isDialog(top)) {
        dismiss(top);
        return;
    }
    m_navigator.back();
}

} // namespace ravo
