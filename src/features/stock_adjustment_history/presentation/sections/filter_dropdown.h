#pragma once

#include <QComboBox>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace stock_adjustment_history {

// The untyped part of the history's filter drop-down: a dense combo box in a rounded,
// bordered box whose first entry is "all" (no value). Core's FilterDropdown is a different
// control.
class FilterDropdownBase : public QComboBox {
    Q_OBJECT
public:
    explicit FilterDropdownBase(QWidget* parent = nullptr);

    // The entries' texts, the all-entry first.
    QStringList entryTexts() const;

protected:
    void setEntries(const QString& allText, const QStringList& labels, int current);
    virtual void chosen(int index) = 0;

private:
    bool filling_ = false;
};

// Generic over the value type: the entries are (value, label) pairs.
template <typename T>
class FilterDropdown : public FilterDropdownBase {
public:
    using Item = std::pair<T, QString>;

    FilterDropdown(QString allText, std::vector<Item> items, std::optional<T> value,
                   std::function<void(std::optional<T>)> onChanged, QWidget* parent = nullptr)
        : FilterDropdownBase(parent),
          allText_(std::move(allText)),
          items_(std::move(items)),
          value_(std::move(value)),
          onChanged_(std::move(onChanged)) {
        refill();
    }

    // Only a change of items or value rebuilds the entries.
    void setItems(std::vector<Item> items) {
        if (items == items_) return;
        items_ = std::move(items);
        refill();
    }
    void setValue(std::optional<T> value) {
        if (value == value_) return;
        value_ = std::move(value);
        refill();
    }
    const std::optional<T>& value() const { return value_; }
    const std::vector<Item>& items() const { return items_; }
    // Chooses an entry as a click does (0: all).
    void choose(int index) { chosen(index); }

protected:
    void chosen(int index) override {
        std::optional<T> picked;
        if (index > 0 && index <= static_cast<int>(items_.size()))
            picked = items_[static_cast<std::size_t>(index - 1)].first;
        if (onChanged_) onChanged_(picked);
    }

private:
    void refill() {
        QStringList labels;
        int current = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            labels << items_[i].second;
            if (value_ && items_[i].first == *value_) current = static_cast<int>(i) + 1;
        }
        setEntries(allText_, labels, current);
    }

    QString allText_;
    std::vector<Item> items_;
    std::optional<T> value_;
    std::function<void(std::optional<T>)> onChanged_;
};

}  // namespace stock_adjustment_history
