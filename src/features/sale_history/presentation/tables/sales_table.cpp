#include "features/sale_history/presentation/tables/sales_table.h"

#include "core/theme/app_decorations.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/tables/sale_row.h"
#include "features/sale_history/presentation/tables/sale_table_columns.h"
#include "features/sale_history/presentation/tables/sale_table_footer.h"
#include "features/sale_history/presentation/tables/sale_table_header.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sale_history {

SalesTable::SalesTable(std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new DecoratedBox([](const DecoratedBox& box) { return cardDecoration(&box); }, this);
    outer->addWidget(card);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);

    sideways_ = makeScrollArea(Qt::Horizontal, card);
    sideways_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    content->setMinimumWidth(kSaleTableMinWidth);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    rowsArea_ = makeScrollArea(Qt::Vertical, content);
    rowsArea_->setMinimumHeight(0);
    sideways_->setWidget(content);
    makeScrollAreaTransparent(sideways_);
    cardLayout->addWidget(sideways_);
}

QScrollBar* SalesTable::horizontalScrollBar() const { return sideways_->horizontalScrollBar(); }

void SalesTable::setData(const Data& data) {
    // A row's own click rebuilds the table: old views go once their events are over.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != rowsArea_) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (QWidget* old = rowsArea_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    rows_.clear();

    QPointer<SalesTable> self(this);
    auto cubit = cubit_;
    header_ = new SaleTableHeader(
        data.sortColumn, data.sortDirection, [cubit](SortColumn column) { cubit->sortBy(column); },
        sideways_->widget());
    column_->addWidget(header_);
    column_->addWidget(horizontalDivider(sideways_->widget()));

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < data.sales.size(); ++i) {
        const SaleModel& sale = data.sales[i];
        if (i > 0) rows->addWidget(horizontalDivider(list));
        auto* row = new SaleRow(
            sale, data.selectedSaleId && *data.selectedSaleId == sale.saleId,
            [cubit, sale] { cubit->selectSale(sale); }, list);
        rows_ << row;
        rows->addWidget(row);
    }
    rows->addStretch(1);
    rowsArea_->setWidget(list);
    makeScrollAreaTransparent(rowsArea_);
    column_->addWidget(rowsArea_, 1);
    footer_ = nullptr;
    if (data.countPending) return;
    column_->addWidget(horizontalDivider(sideways_->widget()));
    footer_ = new SaleTableFooter(
        data.totalSales, data.currentPage, data.totalPages, data.pageSize, [cubit](int page) { cubit->goToPage(page); },
        sideways_->widget());
    column_->addWidget(footer_);
}

}  // namespace sale_history
