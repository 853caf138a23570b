#pragma once
// The tray's context menu as a QMenu, kept in step with the service's entries: entries that
// keep their kinds are changed in place (an open menu follows the connection live), anything
// else rebuilds it. A chosen entry is reported by its index among the entries.
#include "platform/facilities.h"

#include <QMenu>

namespace ravo {

class TrayMenu final : public QObject
{
    Q_OBJECT
public:
    explicit TrayMenu(QObject *parent = nullptr);

    void setItems(const QList<SystemTray::MenuItem> &items);
    QMenu &menu() { return m_menu; }

signals:
    void chosen(int index);

private:
    bool sameShape(const QList<SystemTray::MenuItem> &items) const;
    void rebuild(const QList<SystemTray::MenuItem> &items);

    QMenu m_menu;
    QList<SystemTray::MenuItem> m_items;
};

} // namespace ravo
