#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class AppLabel;
class QComboBox;

namespace settings {

// A label over a drop-down list of values. The value counts as selected only when it is
// among the items; a choice is reported, a choice of nothing never is. Without items the
// list is disabled and shows the empty-list text, else the hint.
class SettingsDropdown : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        std::optional<QVariant> value{};
        QList<QVariant> items{};
        std::function<QString(const QVariant&)> itemLabel{};
        std::function<void(const QVariant&)> onChanged{};
        std::optional<QString> hint{};
        std::optional<QString> emptyHint{};
    };

    explicit SettingsDropdown(Options options, QWidget* parent = nullptr);

    // Shows the held value (and items) without reporting anything.
    void setValue(const std::optional<QVariant>& value);
    void setItems(const QList<QVariant>& items, const std::optional<QVariant>& value);
    void setHints(std::optional<QString> hint, std::optional<QString> emptyHint);
    // Takes effect with the next setItems.
    void setItemLabel(std::function<QString(const QVariant&)> itemLabel) { options_.itemLabel = std::move(itemLabel); }

    QComboBox* combo() const { return combo_; }
    AppLabel* labelView() const { return label_; }
    const QList<QVariant>& items() const { return options_.items; }
    // The selected item, or nothing.
    std::optional<QVariant> selected() const;
    // What the closed list shows when nothing is selected.
    QString placeholder() const;
    // Chooses the item at index as the user would.
    void choose(int index);

private:
    void rebuild();

    Options options_;
    AppLabel* label_;
    QComboBox* combo_;
};

}  // namespace settings
