#include "features/reports/presentation/screens/out_of_stock_screen.h"

#include "core/localization/localization.h"
#include "features/reports/data/repository/out_of_stock_repository.h"
#include "features/reports/presentation/cubit/out_of_stock_cubit.h"
#include "features/reports/presentation/screens/report_cells.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/screens/report_value_texts.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroFuture>
#include <QVBoxLayout>

#include <exception>

namespace reports {

namespace {
const QString kSupplierKey = QStringLiteral("supplierId");
}  // namespace

OutOfStockScreen::OutOfStockScreen(std::shared_ptr<OutOfStockCubit> cubit, std::shared_ptr<OutOfStockRepository> repository,
                               QWidget* parent)
    : ReportScreen(QStringLiteral("OutOfStockScreen"), QStringLiteral("reports.workspace.refresh"), parent),
      cubit_(std::move(cubit)),
      repository_(std::move(repository)) {
    setObjectName(QStringLiteral("OutOfStockScreen"));
    OutOfStockCubit* holder = cubit_.get();

    supplierFilter_ = new ReportSelectFilter(
        trKey("reports.common.suppliersFilterLabel"), std::nullopt, {},
        [holder](std::optional<QString> value) { holder->updateExtraFilter(kSupplierKey, std::move(value)); });
    filterBar_ = new ReportFilterBar(
        holder->state().filters.dateRange, [holder](const ReportDateRange& range) { holder->updateDateRange(range); },
        [holder] { holder->resetFilters(); }, {supplierFilter_});
    cards_ = new ReportSummaryCards;
    auto* search = new ReportTableSearchField([holder](const QString& text) { holder->updateSearch(text); },
                                              trKey("reports.common.searchProductHint"));
    ReportDataTable<OutOfStockRow>::Options tableOptions;
    tableOptions.searchField = search;
    table_ = new ReportDataTable<OutOfStockRow>(std::move(tableOptions));
    pagination_ = new ReportPaginationBar({});

    ReportWorkspace::Options options;
    options.title = trKey("reports.outOfStock.title");
    options.subtitle = trKey("reports.outOfStock.subtitle");
    options.breadcrumb = makeBreadcrumb(QStringLiteral("reports.outOfStock.title"));
    options.actions = {refreshButton(), exportButton()};
    options.filterBar = filterBar_;
    options.summaryCards = cards_;
    options.table = table_;
    options.pagination = pagination_;
    workspace_ = new ReportWorkspace(std::move(options));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(workspace_);

    connect(holder, &CubitBase::stateChanged, this, [this] { render(); });
    render();
    holder->load();
    loadOptions(repository_->fetchSupplierOptions(), QStringLiteral("fetchSupplierOptions"));
}

OutOfStockScreen::~OutOfStockScreen() { cubit_->close(); }


QCoro::Task<> OutOfStockScreen::_authorizeAndExport(OutOfStockData data) {
    const auto& layout = ReportCsvLayouts::outOfStock();
    auto exporting = authorizeAndExport(layout.baseName, layout.headerKeys,
                                        [rows = std::move(data.rows), &layout] { return layout.rows(rows); });
    co_await exporting;
}

void OutOfStockScreen::render() {
    if (!workspace_) return;
    OutOfStockCubit* holder = cubit_.get();
    const auto& state = holder->state();
    const bool loading = state.status == ReportStatus::loading;
    const std::optional<OutOfStockData>& data = state.data;

    workspace_->setTitle(trKey("reports.outOfStock.title"), trKey("reports.outOfStock.subtitle"));
    updateActions(
        loading, data.has_value(), [holder] { holder->refresh(); },
        [this] {
            if (cubit_->state().data) _authorizeAndExport(*cubit_->state().data);
        });

    filterBar_->setDateRange(state.filters.dateRange);
    supplierFilter_->setLabel(trKey("reports.common.suppliersFilterLabel"));
    supplierFilter_->setOptions(toSelectOptions(options()));
    supplierFilter_->setValue(state.filters.extraValue(kSupplierKey));

    const std::int64_t count = data ? data->summary.outOfStockCount : 0;
    cards_->setCards({{trKey("reports.outOfStock.outOfStockProductsLabel"), ReportTexts::wholeNumber(count),
                       QStringLiteral("error"), ThemeColor(&AppThemeColors::error), false}});

    ReportDataTable<OutOfStockRow>::Options table;
    table.title = trKey("reports.outOfStock.outOfStockProductsLabel");
    table.columns = {
        {trKey("reports.outOfStock.colProduct"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) { return reportTextCell(r.productName); }},
        {trKey("reports.common.categoryLabel"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) { return reportTextCell(r.categoryName); }},
        {trKey("reports.common.supplierColumnLabel"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) { return reportTextCell(ReportTexts::textOrDash(r.supplierName)); }},
        {trKey("reports.outOfStock.colLastSale"), ReportColumnAlign::left, false,
         [](const OutOfStockRow& r) {
             return r.lastSale ? figureCell(ReportTexts::date(*r.lastSale)) : reportTextCell(trKey("reports.common.neverLabel"));
         }},
        {trKey("reports.outOfStock.colDaysOutOfStock"), ReportColumnAlign::right, false,
         [](const OutOfStockRow& r) {
             return figureCell(r.daysOut ? ReportTexts::wholeNumber(*r.daysOut) : QStringLiteral("-"),
                                   &AppThemeColors::error, true);
         }},
    };
    if (data) table.rows = data->rows;
    table.isLoading = loading;
    table.hasError = state.status == ReportStatus::error;
    table.errorMessage = state.errorMessage;
    table.onRetry = [holder] { holder->refresh(); };
    table_->searchField()->setHint(trKey("reports.common.searchProductHint"));
    table_->setOptions(std::move(table));

    pagination_->setVisible(data.has_value());
    if (data) {
        pagination_->setOptions({holder->page(), totalPages(data->total), static_cast<int>(data->total), 20,
                                 [holder](int page) { holder->changePage(page); }});
    }
}

}  // namespace reports
