#include "features/reports/presentation/screens/low_stock_screen.h"

#include "core/localization/localization.h"
#include "features/reports/data/repository/low_stock_repository.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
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

LowStockScreen::LowStockScreen(std::shared_ptr<LowStockCubit> cubit, std::shared_ptr<LowStockRepository> repository,
                               QWidget* parent)
    : ReportScreen(QStringLiteral("LowStockScreen"), QStringLiteral("reports.workspace.refresh"), parent),
      cubit_(std::move(cubit)),
      repository_(std::move(repository)) {
    setObjectName(QStringLiteral("LowStockScreen"));
    LowStockCubit* holder = cubit_.get();

    supplierFilter_ = new ReportSelectFilter(
        trKey("reports.common.suppliersFilterLabel"), std::nullopt, {},
        [holder](std::optional<QString> value) { holder->updateExtraFilter(kSupplierKey, std::move(value)); });
    filterBar_ = new ReportFilterBar(
        holder->state().filters.dateRange, [holder](const ReportDateRange& range) { holder->updateDateRange(range); },
        [holder] { holder->resetFilters(); }, {supplierFilter_});
    cards_ = new ReportSummaryCards;
    auto* search = new ReportTableSearchField([holder](const QString& text) { holder->updateSearch(text); },
                                              trKey("reports.common.searchProductHint"));
    ReportDataTable<LowStockRow>::Options tableOptions;
    tableOptions.searchField = search;
    table_ = new ReportDataTable<LowStockRow>(std::move(tableOptions));
    pagination_ = new ReportPaginationBar({});

    ReportWorkspace::Options options;
    options.title = trKey("reports.lowStock.title");
    options.subtitle = trKey("reports.lowStock.subtitle");
    options.breadcrumb = makeBreadcrumb(QStringLiteral("reports.lowStock.title"));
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

LowStockScreen::~LowStockScreen() { cubit_->close(); }


QCoro::Task<> LowStockScreen::_authorizeAndExport(LowStockData data) {
    const auto& layout = ReportCsvLayouts::lowStock();
    auto exporting = authorizeAndExport(layout.baseName, layout.headerKeys,
                                        [rows = std::move(data.rows), &layout] { return layout.rows(rows); });
    co_await exporting;
}

void LowStockScreen::render() {
    if (!workspace_) return;
    LowStockCubit* holder = cubit_.get();
    const auto& state = holder->state();
    const bool loading = state.status == ReportStatus::loading;
    const std::optional<LowStockData>& data = state.data;

    workspace_->setTitle(trKey("reports.lowStock.title"), trKey("reports.lowStock.subtitle"));
    updateActions(
        loading, data.has_value(), [holder] { holder->refresh(); },
        [this] {
            if (cubit_->state().data) _authorizeAndExport(*cubit_->state().data);
        });

    filterBar_->setDateRange(state.filters.dateRange);
    supplierFilter_->setLabel(trKey("reports.common.suppliersFilterLabel"));
    supplierFilter_->setOptions(toSelectOptions(options()));
    supplierFilter_->setValue(state.filters.extraValue(kSupplierKey));

    const std::int64_t count = data ? data->summary.lowStockCount : 0;
    cards_->setCards({{trKey("reports.lowStock.lowStockProductsLabel"), ReportTexts::wholeNumber(count),
                       QStringLiteral("warning"), ThemeColor(&AppThemeColors::warning), false}});

    ReportDataTable<LowStockRow>::Options table;
    table.title = trKey("reports.lowStock.lowStockProductsLabel");
    table.columns = {
        {trKey("reports.lowStock.colProduct"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return reportTextCell(r.productName); }},
        {trKey("reports.common.categoryLabel"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return reportTextCell(r.categoryName); }},
        {trKey("reports.lowStock.colCurrentStock"), ReportColumnAlign::right, false,
         [](const LowStockRow& r) {
             return figureCell(ReportTexts::fixed(r.currentStock, 0), &AppThemeColors::warning, true);
         }},
        {trKey("reports.lowStock.colMinimumStock"), ReportColumnAlign::right, false,
         [](const LowStockRow& r) { return figureCell(ReportTexts::fixed(r.minStock, 0)); }},
        {trKey("reports.common.supplierColumnLabel"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return reportTextCell(ReportTexts::textOrDash(r.supplierName)); }},
        {trKey("reports.lowStock.colLastStockEntry"), ReportColumnAlign::left, false,
         [](const LowStockRow& r) { return figureCell(ReportTexts::dateOrDash(r.lastEntryDate)); }},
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
