#pragma once

#include "features/stock_adjustment/data/models/stock_adjustment_item_model.h"

#include <QLineEdit>

#include <functional>
#include <optional>

namespace StockAdjustment {

// The signed quantity of one line. Keeps only a leading sign and digits; on Enter or
// leaving, a sign alone or nothing counts as 0, and a quantity beyond the shared input
// limit is refused: the line keeps its quantity and the field shows why. While focused,
// typed text is kept even when the line changes.
class AdjustmentQuantityField : public QLineEdit {
    Q_OBJECT
public:
    AdjustmentQuantityField(const StockAdjustmentItemModel& item, std::function<void(qint64)> onChanged,
                            QWidget* parent = nullptr);

    void setItem(const StockAdjustmentItemModel& item);
    // The row is going away: its last focus change reports nothing.
    void detach() { onChanged_ = nullptr; }
    // "+12", "-4", or "" for 0.
    static QString textFor(qint64 quantity);
    // Every "+" removed, trimmed, parsed; a sign alone or nothing is 0; none with the
    // reason when the quantity is out of range.
    struct Parsed {
        qint64 quantity = 0;
        std::optional<QString> error{};
    };
    static Parsed parse(const QString& text);
    // The reason the last submitted text was refused; empty once a quantity is taken.
    QString errorText() const { return error_; }
    // The start of text matching an optional sign followed by digits.
    static QString filtered(const QString& text);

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
    QString error_;
};

}  // namespace StockAdjustment
