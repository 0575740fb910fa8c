#pragma once

#include <QBoxLayout>

namespace sale_history {

// Width shares of the sales table's columns, shared by the header and the rows: sale id,
// date and time, items, quantity, total, payment, cashier.
inline constexpr int kSaleColumnShares[] = {2, 3, 1, 1, 2, 2, 2};
inline constexpr int kSaleColumnCount = 7;
inline constexpr int kChevronWidth = 20;
inline constexpr int kSaleTableMinWidth = 900;

// Cells in one row with the columns' shares (each cell's own width is ignored).
inline void addSaleCells(QBoxLayout* row, QWidget* const (&cells)[kSaleColumnCount]) {
    for (int i = 0; i < kSaleColumnCount; ++i) {
        cells[i]->setMinimumWidth(0);
        cells[i]->setSizePolicy(QSizePolicy::Ignored, cells[i]->sizePolicy().verticalPolicy());
        row->addWidget(cells[i], kSaleColumnShares[i]);
    }
}

}  // namespace sale_history
