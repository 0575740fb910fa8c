#include "features/reports/presentation/screens/stock_movement_screen.h"

#include "core/localization/localization.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/screens/report_cells.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/screens/report_value_texts.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_pills.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"


namespace reports {

StockMovementScreen::StockMovementScreen(std::shared_ptr<StockMovementCubit> cubit, QWidget* parent)
    : ReportScreen(QStringLiteral("StockMovementScreen"), QStringLiteral("reports.workspace.refresh"), parent),
      cubit_(std::move(cubit)) {
    setObjectName(QStringLiteral("StockMovementScreen"));
    StockMovementCubit* holder = cubit_.get();

    filterBar_ = new ReportFilterBar(
        holder->state().filters.dateRange, [holder](const ReportDateRange& range) { holder->updateDateRange(range); },
        [holder] { holder->resetFilters(); });
    cards_ = new ReportSummaryCards;
    chart_ = new StockMovementAreaChart();
    chartCard_ = new ReportChartCard(trKey("reports.stockMovement.movementTrendChartTitle"), nullptr, chart_, false, true,
                                     280);
    auto* search = new ReportTableSearchField([holder](const QString& text) { holder->updateSearch(text); },
                                              trKey("reports.common.searchProductHint"));
    ReportDataTable<StockMovementRow>::Options tableOptions;
    tableOptions.searchField = search;
    table_ = new ReportDataTable<StockMovementRow>(std::move(tableOptions));
    pagination_ = new ReportPaginationBar({});

    ReportWorkspace::Options options;
    options.title = trKey("reports.stockMovement.title");
    options.subtitle = trKey("reports.stockMovement.subtitle");
    options.breadcrumb = makeBreadcrumb(QStringLiteral("reports.stockMovement.breadcrumbLabel"));
    options.filterBar = filterBar_;
    options.summaryCards = cards_;
    options.chartCard = chartCard_;
    options.table = table_;
    options.pagination = pagination_;
    options.chartBesideTable = false;
    workspace_ = mountWorkspace(std::move(options));

    connect(holder, &CubitBase::stateChanged, this, [this] { render(); });
    render();
    holder->load();
}

StockMovementScreen::~StockMovementScreen() { cubit_->close(); }

QString StockMovementScreen::_dateTime(const QDateTime& time) { return ReportTexts::dateTime(time); }

void StockMovementScreen::render() {
    if (!workspace_) return;
    StockMovementCubit* holder = cubit_.get();
    const auto& state = holder->state();
    const bool loading = state.status == ReportStatus::loading;
    const std::optional<StockMovementData>& data = state.data;

    workspace_->setTitle(trKey("reports.stockMovement.title"), trKey("reports.stockMovement.subtitle"));
    updateActionsFor(holder, &ReportCsvLayouts::stockMovement());

    filterBar_->setDateRange(state.filters.dateRange);

    const StockMovementSummary summary = data ? data->summary : StockMovementSummary{};
    cards_->setCards({
        {trKey("reports.stockMovement.totalInboundLabel"), ReportTexts::fixed(summary.totalInbound, 0),
         QStringLiteral("arrow_downward"), ThemeColor(&AppThemeColors::success), false},
        {trKey("reports.stockMovement.totalOutboundLabel"), ReportTexts::fixed(summary.totalOutbound, 0),
         QStringLiteral("arrow_upward"), ThemeColor(&AppThemeColors::error), false},
        {trKey("reports.stockMovement.totalAdjustmentsLabel"), ReportTexts::fixed(summary.totalAdjustments, 0),
         QStringLiteral("swap_horiz"), std::nullopt, false},
    });

    std::vector<ChartPair> points;
    if (data) {
        for (const StockMovementTrendPoint& point : data->trend) points.push_back({point.inbound, point.outbound});
    }
    const bool noPoints = points.empty();
    chart_->setPoints(std::move(points));
    chartCard_->setTitle(trKey("reports.stockMovement.movementTrendChartTitle"));
    chartCard_->setState(loading, noPoints);

    ReportDataTable<StockMovementRow>::Options table;
    table.title = trKey("reports.stockMovement.movementLedgerTitle");
    table.columns = {
        {trKey("reports.stockMovement.colDateTimeSlash"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return figureCell(_dateTime(r.movementDate)); }},
        {trKey("reports.stockMovement.colProductSku"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return reportTextCell(r.productSku); }},
        {trKey("reports.stockMovement.colType"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) -> QWidget* { return new MovementTypePill(r.movementType); }},
        {trKey("reports.stockMovement.colQty"), ReportColumnAlign::right, false,
         [](const StockMovementRow& r) {
             return figureCell(ReportTexts::signedQuantity(r.quantity),
                                   r.quantity >= 0 ? &AppThemeColors::success : &AppThemeColors::error, true);
         }},
        {trKey("reports.stockMovement.colRefId"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return reportTextCell(r.referenceId, &AppThemeColors::primary); }},
        {trKey("reports.stockMovement.colUser"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return reportTextCell(r.createdBy); }},
        {trKey("reports.common.reasonLabel"), ReportColumnAlign::left, false,
         [](const StockMovementRow& r) { return reportTextCell(ReportTexts::textOrDash(r.reason)); }},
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
