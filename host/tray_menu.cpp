/*
 * Turns the service's entry list into QMenu actions and reports which entry was chosen. setItems()
 * compares the new list with the stored one: the same shape updates the actions where they stand,
 * anything else goes through rebuild(). Both paths rest on action i standing for entry i.
 */
#include "tray_menu.h"

namespace ravo {

namespace {
void apply(QAction &action, const SystemTray::MenuItem &item)
{
    action.setText(item.label);
    action.setEnabled(item.enabled);
    action.setCheckable(item.checkable);
    action.setChecked(item.checked);
}
} // namespace

TrayMenu::TrayMenu(QObject *parent) : QObject(parent) {}

bool TrayMenu::sameShape(const QList<SystemTray::MenuItem> &items) const
{
    if (items.size() != m_items.size())
        return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].separator != m_items[i].separator)
            return false;
    }
    return true;
}

void TrayMenu::setItems(const QList<SystemTray::MenuItem> &items)
{
    if (!sameShape(items)) {
        rebuild(items);
    } else {
        // rebuild() adds exactly one action per entry, separators included, so both lists share
        // their indices.
        const QList<QAction *> actions = m_menu.actions();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!items[i].separator)
                apply(*actions[i], items[i]);
        }
    }
    m_items = items;
}

void TrayMenu::rebuild(const QList<SystemTray::MenuItem> &items)
{
    m_menu.clear();
    // The index counts separators too: in [Connect, separator, Quit], Quit reports 2.
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].separator) {
            m_menu.addSeparator();
            continue;
        }
        QAction *action = m_menu.addAction(items[i].label);
        apply(*action, items[i]);
        // The check mark is the service's to set: the next update shows the real mode.
        connect(action, &QAction::triggered, this, [this, i] { emit chosen(i); });
    }
}

} // namespace ravo
