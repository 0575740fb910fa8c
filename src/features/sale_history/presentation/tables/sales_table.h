#pragma once

#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class DecoratedBox;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace sale_history {

class SaleRow;
class SaleTableFooter;
class SaleTableHeader;
class SalesHistoryCubit;

// One page of sales under a sorting header, with the range and page buttons below. At
// least 900 wide: a narrower card scrolls the whole table sideways.
class SalesTable : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QList<SaleModel> sales;  // the current page
        std::optional<QString> selectedSaleId;
        SortColumn sortColumn = SortColumn::dateTime;
        SortDirection sortDirection = SortDirection::descending;
        int totalSales = 0;
        int currentPage = 1;
        int totalPages = 1;
        int pageSize = SalesHistoryLoaded::kPageSize;
        bool countPending = false;  // no footer until the sales are counted
    };

    SalesTable(std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent = nullptr);

    // Rebuilds the header, the rows and the footer.
    void setData(const Data& data);

    SaleTableHeader* header() const { return header_; }
    QList<SaleRow*> rows() const { return rows_; }
    // Null while the count is pending.
    SaleTableFooter* footer() const { return footer_; }
    QScrollBar* horizontalScrollBar() const;
    QScrollArea* rowsArea() const { return rowsArea_; }

private:
    std::shared_ptr<SalesHistoryCubit> cubit_;
    QScrollArea* sideways_;
    QVBoxLayout* column_;
    QScrollArea* rowsArea_;
    SaleTableHeader* header_ = nullptr;
    QList<SaleRow*> rows_;
    SaleTableFooter* footer_ = nullptr;
};

}  // namespace sale_history
