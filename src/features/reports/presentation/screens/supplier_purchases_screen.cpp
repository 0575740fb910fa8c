#include "features/reports/presentation/screens/supplier_purchases_screen.h"

#include "core/localization/localization.h"
#include "features/reports/data/repository/supplier_purchases_repository.h"
#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"
#include "core/utils/currency_formatter.h"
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

SupplierPurchasesScreen::SupplierPurchasesScreen(std::shared_ptr<SupplierPurchasesCubit> cubit, std::shared_ptr<SupplierPurchasesRepository> repository,
                               QWidget* parent)
    : ReportScreen(QStringLiteral("SupplierPurchasesScreen"), QStringLiteral("reports.workspace.refresh"), parent),
      cubit_(std::move(cubit)),
      repository_(std::move(repository)) {
    setObjectName(QStringLiteral("SupplierPurchasesScreen"));
    SupplierPurchasesCubit* holder = cubit_.get();

    supplierFilter_ = new ReportSelectFilter(
        trKey("reports.common.suppliersFilterLabel"), std::nullopt, {},
        [holder](std::optional<QString> value) { holder->updateExtraFilter(kSupplierKey, std::move(value)); });
    filterBar_ = new ReportFilterBar(
        holder->state().filters.dateRange, [holder](const ReportDateRange& range) { holder->updateDateRange(range); },
        [holder] { holder->resetFilters(); }, {supplierFilter_});
    cards_ = new ReportSummaryCards;
    auto* search = new ReportTableSearchField([holder](const QString& text) { holder->updateSearch(text); },
                                              trKey("reports.supplierPurchases.searchSupplierHint"));
    ReportDataTable<SupplierPurchasesRow>::Options tableOptions;
    tableOptions.searchField = search;
    table_ = new ReportDataTable<SupplierPurchasesRow>(std::move(tableOptions));
    pagination_ = new ReportPaginationBar({});

    ReportWorkspace::Options options;
    options.title = trKey("reports.supplierPurchases.title");
    options.subtitle = trKey("reports.supplierPurchases.subtitle");
    options.breadcrumb = makeBreadcrumb(QStringLiteral("reports.supplierPurchases.title"));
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

SupplierPurchasesScreen::~SupplierPurchasesScreen() { cubit_->close(); }


QCoro::Task<> SupplierPurchasesScreen::_authorizeAndExport(SupplierPurchasesData data) {
    const auto& layout = ReportCsvLayouts::supplierPurchases();
    auto exporting = authorizeAndExport(layout.baseName, layout.headerKeys,
                                        [rows = std::move(data.rows), &layout] { return layout.rows(rows); });
    co_await exporting;
}

void SupplierPurchasesScreen::render() {
    if (!workspace_) return;
    SupplierPurchasesCubit* holder = cubit_.get();
    const auto& state = holder->state();
    const bool loading = state.status == ReportStatus::loading;
    const std::optional<SupplierPurchasesData>& data = state.data;

    workspace_->setTitle(trKey("reports.supplierPurchases.title"), trKey("reports.supplierPurchases.subtitle"));
    updateActions(
        loading, data.has_value(), [holder] { holder->refresh(); },
        [this] {
            if (cubit_->state().data) _authorizeAndExport(*cubit_->state().data);
        });

    filterBar_->setDateRange(state.filters.dateRange);
    supplierFilter_->setLabel(trKey("reports.common.suppliersFilterLabel"));
    supplierFilter_->setOptions(toSelectOptions(options()));
    supplierFilter_->setValue(state.filters.extraValue(kSupplierKey));

    const SupplierPurchasesSummary summary = data ? data->summary : SupplierPurchasesSummary{};
    cards_->setCards({
        {trKey("reports.supplierPurchases.purchaseCostLabel"), CurrencyFormatter::format(summary.purchaseCost), {},
         std::nullopt, true},
        {trKey("reports.common.ordersLabel"), ReportTexts::wholeNumber(summary.orders), {}, std::nullopt,
         false},
        {trKey("reports.supplierPurchases.productsLabel"), ReportTexts::wholeNumber(summary.products), {},
         std::nullopt, false},
    });

    ReportDataTable<SupplierPurchasesRow>::Options table;
    table.title = trKey("reports.supplierPurchases.title");
    table.columns = {
        {trKey("reports.common.supplierColumnLabel"), ReportColumnAlign::left, false,
         [](const SupplierPurchasesRow& r) { return reportTextCell(r.supplierName); }},
        {trKey("reports.common.ordersLabel"), ReportColumnAlign::right, false,
         [](const SupplierPurchasesRow& r) { return figureCell(ReportTexts::wholeNumber(r.orders)); }},
        {trKey("reports.common.itemsLabel"), ReportColumnAlign::right, false,
         [](const SupplierPurchasesRow& r) { return figureCell(ReportTexts::wholeNumber(r.items)); }},
        {trKey("reports.supplierPurchases.colTotalCost"), ReportColumnAlign::right, false,
         [](const SupplierPurchasesRow& r) { return maskedMoneyCell(r.totalCost, true); }},
        {trKey("reports.supplierPurchases.colLastPurchase"), ReportColumnAlign::left, false,
         [](const SupplierPurchasesRow& r) { return figureCell(ReportTexts::dateOrDash(r.lastPurchase)); }},
    };
    if (data) table.rows = data->rows;
    table.isLoading = loading;
    table.hasError = state.status == ReportStatus::error;
    table.errorMessage = state.errorMessage;
    table.onRetry = [holder] { holder->refresh(); };
    table_->searchField()->setHint(trKey("reports.supplierPurchases.searchSupplierHint"));
    table_->setOptions(std::move(table));

    pagination_->setVisible(data.has_value());
    if (data) {
        pagination_->setOptions({holder->page(), totalPages(data->total), static_cast<int>(data->total), 20,
                                 [holder](int page) { holder->changePage(page); }});
    }
}

}  // namespace reports
