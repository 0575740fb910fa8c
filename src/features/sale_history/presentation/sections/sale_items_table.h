#pragma once

#include "features/sale_history/data/models/sale_model.h"

#include <QWidget>

class QScrollArea;
class QScrollBar;

namespace sale_history {

// The lines of a sale: product, unit price, quantity and line total (quantity times the
// unit price; the stored total is not used). At least 400 wide, scrolling sideways below that.
class SaleItemsTable : public QWidget {
    Q_OBJECT
public:
    // refunded: what part refunds gave back, listed under its own heading with the amounts
    // taken off.
    explicit SaleItemsTable(const QList<SaleItemModel>& items, const QList<SaleItemModel>& refunded = {},
                            QWidget* parent = nullptr);

    QScrollBar* horizontalScrollBar() const;
    // The texts of each line's four cells, in order (tests).
    QList<QStringList> rowTexts() const { return rowTexts_; }
    // The same of the lines given back.
    QList<QStringList> refundedRowTexts() const { return refundedRowTexts_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* area_;
    QList<QStringList> rowTexts_;
    QList<QStringList> refundedRowTexts_;
};

}  // namespace sale_history
