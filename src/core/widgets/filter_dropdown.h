#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

// One choice of a FilterDropdown. Items are equal when their ids are of the same type and
// equal; the label takes no part, so rebuilt items still match the selection.
struct DropdownItem {
    QVariant id;
    QString label;

    bool operator==(const DropdownItem& other) const { return id.metaType() == other.id.metaType() && id == other.id; }
};

// A compact filter button that opens a menu: an entry for all items, the items, and
// optional edit, delete and add actions. It never changes its selection itself; the
// caller sets the new one from onChanged.
class FilterDropdown : public QWidget {
    Q_OBJECT
public:
    enum class MenuActionType { clear, select, add, edit, remove };
    struct MenuAction {
        MenuActionType type;
        std::optional<DropdownItem> item;
    };

    struct Options {
        QString icon;
        QString label;
        QList<DropdownItem> items;
        std::optional<DropdownItem> selected;
        std::function<void(const std::optional<DropdownItem>&)> onChanged;
        std::function<void()> onAdd;
        std::function<void(const DropdownItem&)> onEdit;
        std::function<void(const DropdownItem&)> onDelete;
        QString addLabel;  // empty: "common.add"
        int maxWidth = 220;
        bool allEntry = true;  // the menu's first entry, "All <label>", clears the choice
    };

    // One entry of the open menu (tests and keyboard handling).
    struct MenuEntry {
        MenuAction action;
        QString text;
        bool selected = false;
        bool editable = false;
        bool deletable = false;
        bool isAdd = false;
        QWidget* widget = nullptr;
        QAbstractButton* editButton = nullptr;
        QAbstractButton* deleteButton = nullptr;
    };

    explicit FilterDropdown(Options options, QWidget* parent = nullptr);

    void setItems(const QList<DropdownItem>& items);
    void setSelected(const std::optional<DropdownItem>& selected);
    const std::optional<DropdownItem>& selected() const { return options_.selected; }
    const QList<DropdownItem>& items() const { return options_.items; }

    // The button's text: the selected item's label, or the filter's name.
    QString buttonText() const;
    bool isActive() const { return options_.selected.has_value(); }

    void openMenu();
    void closeMenu();
    bool isMenuOpen() const;
    QWidget* menu() const;
    QList<MenuEntry> menuEntries() const;
    // The entries the menu would show, in order (divider positions are not entries).
    QList<MenuEntry> buildEntries() const;
    // How many dividers the menu shows.
    int menuDividerCount() const;

    void dispatch(const MenuAction& action);

private:
    Options options_;
    QWidget* trigger_;
    QPointer<QWidget> menu_;
};
