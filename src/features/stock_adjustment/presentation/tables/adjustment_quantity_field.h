#pragma once

#include "features/stock_adjustment/data/models/stock_adjustment_item_model.h"

#include <QLineEdit>

#include <functional>
#include <optional>

namespace stock_adjustment {

// The signed quantity of one line. The field keeps every character typed and says at once
// what the shared number reading refuses; on Enter or leaving, a sign alone or nothing
// counts as 0 and a refused text leaves the line's quantity as it was, with the field
// showing why. While focused, typed text is kept even when the line changes.
class AdjustmentQuantityField : public QLineEdit {
    Q_OBJECT
public:
    AdjustmentQuantityField(const StockAdjustmentItemModel& item, std::function<void(qint64)> onChanged,
                            QWidget* parent = nullptr);

    void setItem(const StockAdjustmentItemModel& item);
    // The row is going away: its last focus change reports nothing.
    void detach() {
        onChanged_ = nullptr;
        onEntered_ = nullptr;
    }
    // Runs after Enter has handed a readable quantity to the line.
    void setOnEntered(std::function<void()> onEntered) { onEntered_ = std::move(onEntered); }
    // "+12", "-4", or "" for 0.
    static QString textFor(qint64 quantity);
    // Trimmed and read as a signed whole number; a sign alone or nothing is 0; the
    // reason when the text is not one or is out of range.
    struct Parsed {
        qint64 quantity = 0;
        std::optional<QString> error{};
    };
    static Parsed parse(const QString& text);
    // Why the text is refused; empty while it reads.
    QString errorText() const { return error_; }
    // Hands a typed quantity the line does not have yet to the line; false, with the reason
    // shown, when the text is refused.
    bool commit();

    QColor borderColor() const;
    QColor fillColor() const;
    QColor textColor() const;

    QSize sizeHint() const override { return {80, 36}; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void submit();
    void refreshColors();

    void setError(const QString& error);

    StockAdjustmentItemModel item_;
    std::function<void(qint64)> onChanged_;
    std::function<void()> onEntered_;
    QString error_;
};

}  // namespace stock_adjustment
