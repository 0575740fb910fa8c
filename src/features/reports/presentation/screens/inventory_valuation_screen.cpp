#include "features/reports/presentation/screens/inventory_valuation_screen.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/utils/number_text.h"
#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/screens/report_cells.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/screens/report_value_texts.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_pills.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroFuture>

#include <exception>

namespace reports {

namespace {

const QString kCategoryKey = QStringLiteral("categoryId");

}  // namespace

InventoryValuationScreen::InventoryValuationScreen(std::shared_ptr<InventoryValuationCubit> cubit,
                                                   std::shared_ptr<InventoryValuationLocalDatasource> datasource,
                                                   QWidget* parent)
    : PagedReportScreen(QStringLiteral("InventoryValuationScreen"),
                        QStringLiteral("reports.inventoryValuation.refreshDataLabel"), std::move(cubit), parent),
      datasource_(std::move(datasource)) {
    InventoryValuationCubit* holder = cubit_.get();

    categoryFilter_ = new ReportSelectFilter(
        trKey("reports.inventoryValuation.categoriesFilterLabel"), std::nullopt, {},
        [holder](std::optional<QString> value) { holder->updateExtraFilter(kCategoryKey, std::move(value)); });
    filterBar_ = reportPeriodFilterBar(holder, {categoryFilter_});
    cards_ = new ReportSummaryCards;
    chart_ = new CategoryValuePieChart();
    chartCard_ = new ReportChartCard(trKey("reports.inventoryValuation.valueByCategoryChartTitle"), nullptr, chart_,
                                     false, true, 400);
    ReportDataTable<InventoryValuationRow>::Options tableOptions;
    tableOptions.height = 400;
    table_ = reportSearchTable<InventoryValuationRow>(
        holder, trKey("reports.inventoryValuation.searchSkuOrProductHint"), std::move(tableOptions));
    pagination_ = new ReportPaginationBar({});

    ReportWorkspace::Options options;
    options.title = trKey("reports.inventoryValuation.title");
    options.subtitle = trKey("reports.inventoryValuation.subtitle");
    options.breadcrumb = makeBreadcrumb(QStringLiteral("reports.inventoryValuation.title"));
    options.chartCard = chartCard_;
    options.chartBesideTable = true;
    mountPage(std::move(options));

    connect(holder, &CubitBase::stateChanged, this, [this] { render(); });
    render();
    holder->load();
    loadOptions(datasource_->fetchCategoryOptions(), QStringLiteral("fetchCategoryOptions"));
}

std::optional<QString> InventoryValuationScreen::sortKeyOf(int column) {
    switch (column) {
    case 2: return QStringLiteral("stock");
    case 3: return QStringLiteral("cost");
    case 4: return QStringLiteral("value");
    default: return std::nullopt;
    }
}

std::optional<int> InventoryValuationScreen::_sortIndex(const std::optional<QString>& sortKey) {
    return reportSortColumn(sortKey, &sortKeyOf, 6);
}

void InventoryValuationScreen::render() {
    if (!workspace_) return;
    InventoryValuationCubit* holder = cubit_.get();
    const auto& state = holder->state();
    const bool loading = state.status == ReportStatus::loading;
    const std::optional<InventoryValuationData>& data = state.data;

    workspace_->setTitle(trKey("reports.inventoryValuation.title"), trKey("reports.inventoryValuation.subtitle"));
    updateActionsFor(holder, &ReportCsvLayouts::inventoryValuation());

    filterBar_->setDateRange(state.filters.dateRange);
    categoryFilter_->setLabel(trKey("reports.inventoryValuation.categoriesFilterLabel"));
    categoryFilter_->setOptions(toSelectOptions(options()));
    categoryFilter_->setValue(state.filters.extraValue(kCategoryKey));

    const InventoryValuationSummary summary = data ? data->summary : InventoryValuationSummary{};
    cards_->setCards({
        {trKey("reports.inventoryValuation.totalInventoryValueLabel"),
         CurrencyFormatter::format(summary.totalValue),
         {},
         std::nullopt,
         true},
        {trKey("reports.inventoryValuation.activeSkusLabel"),
         ReportTexts::wholeNumber(summary.activeSkus),
         {},
         std::nullopt,
         false},
        {trKey("reports.inventoryValuation.lowStockItemsLabel"),
         ReportTexts::wholeNumber(summary.lowStockCount),
         {},
         std::nullopt,
         false},
        {trKey("reports.inventoryValuation.outOfStockLabel"),
         ReportTexts::wholeNumber(summary.outOfStockCount),
         {},
         std::nullopt,
         false},
    });

    std::vector<ChartSlice> slices;
    if (data) {
        for (const CategoryValueSlice& slice : data->breakdown) slices.push_back({slice.categoryName, slice.value});
    }
    const bool noSlices = slices.empty();
    chart_->setData(std::move(slices), summary.totalValue);
    chartCard_->setTitle(trKey("reports.inventoryValuation.valueByCategoryChartTitle"));
    chartCard_->setState(loading, noSlices);

    ReportDataTable<InventoryValuationRow>::Options table;
    table.title = trKey("reports.inventoryValuation.topValueItemsTitle");
    table.columns = {
        {trKey("reports.inventoryValuation.colSku"), ReportColumnAlign::left, false,
         [](const InventoryValuationRow& r) { return semiBoldCell(r.sku); }},
        {trKey("reports.inventoryValuation.colProductName"), ReportColumnAlign::left, false,
         [](const InventoryValuationRow& r) { return reportTextCell(r.productName); }},
        {trKey("reports.inventoryValuation.colStock"), ReportColumnAlign::right, true,
         [](const InventoryValuationRow& r) { return figureCell(quantityText(r.currentStock)); }},
        {trKey("reports.inventoryValuation.colCostPerUnit"), ReportColumnAlign::right, true,
         [](const InventoryValuationRow& r) { return maskedMoneyCell(r.costPrice, false); }},
        {trKey("reports.inventoryValuation.colTotalVal"), ReportColumnAlign::right, true,
         [](const InventoryValuationRow& r) { return maskedMoneyCell(r.value, true); }},
        {trKey("reports.common.statusLabel"), ReportColumnAlign::center, false,
         [](const InventoryValuationRow& r) -> QWidget* { return ReportStatusPill::stockStatus(r.status); }},
    };
    sortReportTable(table, holder, &sortKeyOf, 6);
    table.height = 400;
    table_->searchField()->setHint(trKey("reports.inventoryValuation.searchSkuOrProductHint"));
    showReportPage(holder, table_, std::move(table), pagination_);
}

}  // namespace reports
