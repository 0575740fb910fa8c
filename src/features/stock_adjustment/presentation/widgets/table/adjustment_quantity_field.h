#pragma once

#include "features/stock_adjustment/data/models/stock_adjustment_item_model.h"

#include <QLineEdit>

#include <functional>

namespace StockAdjustment {

// The signed quantity of one line. Keeps only a leading sign and digits; on Enter or
// leaving, text that does not parse counts as 0. While focused, typed text is kept even
// when the line changes.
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
    // Every "+" removed, trimmed, parsed; what does not parse (also beyond 64 bits) is 0.
    static qint64 parse(const QString& text);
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

    StockAdjustmentItemModel item_;
    std::function<void(qint64)> onChanged_;
};

}  // namespace StockAdjustment
