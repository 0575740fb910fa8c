#pragma once

#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace sale_history {

// The column labels; the five sortable ones sort on a click and show the direction.
class SaleTableHeader : public QWidget {
    Q_OBJECT
public:
    SaleTableHeader(SortColumn sortColumn, SortDirection sortDirection, std::function<void(SortColumn)> onSort,
                    QWidget* parent = nullptr);

    // The sortable cells, in column order.
    QList<QAbstractButton*> sortCells() const { return cells_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> cells_;
};

}  // namespace sale_history
