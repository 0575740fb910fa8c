#include "features/reports/presentation/screens/supplier_purchases_screen.h"

#include "core/format/currency_formatter.h"
#include "features/reports/presentation/screens/report_value_texts.h"

namespace reports {

SupplierPurchasesScreen::SupplierPurchasesScreen(std::shared_ptr<SupplierPurchasesCubit> cubit,
                                                 std::shared_ptr<SupplierPurchasesLocalDatasource> datasource,
                                                 QWidget* parent)
    : SupplierFilteredReportScreen(
          {QStringLiteral("SupplierPurchasesScreen"), QStringLiteral("reports.supplierPurchases.title"),
           QStringLiteral("reports.supplierPurchases.subtitle"),
           QStringLiteral("reports.supplierPurchases.searchSupplierHint"),
           QStringLiteral("reports.supplierPurchases.title")},
          ReportCsvLayouts::supplierPurchases(), std::move(cubit), std::move(datasource), parent) {
    start();
}

std::vector<ReportSummaryCardData> SupplierPurchasesScreen::cardsFor(
    const std::optional<SupplierPurchasesData>& data) const {
    const SupplierPurchasesSummary summary = data ? data->summary : SupplierPurchasesSummary{};
    return {
        {trKey("reports.supplierPurchases.purchaseCostLabel"),
         CurrencyFormatter::format(summary.purchaseCost),
         {},
         std::nullopt,
         true},
        {trKey("reports.common.ordersLabel"), ReportTexts::wholeNumber(summary.orders), {}, std::nullopt, false},
        {trKey("reports.supplierPurchases.productsLabel"),
         ReportTexts::wholeNumber(summary.products),
         {},
         std::nullopt,
         false},
    };
}

std::vector<ReportTableColumn<SupplierPurchasesRow>> SupplierPurchasesScreen::columns() const {
    return {
        {trKey("reports.common.supplierColumnLabel"), ReportColumnAlign::left, false,
         [](const SupplierPurchasesRow& r) { return reportTextCell(r.supplierName); }},
        {trKey("reports.common.ordersLabel"), ReportColumnAlign::right, false,
         [](const SupplierPurchasesRow& r) { return figureCell(ReportTexts::wholeNumber(r.orders)); }},
        {trKey("reports.common.itemsLabel"), ReportColumnAlign::right, false,
         [](const SupplierPurchasesRow& r) { return figureCell(ReportTexts::wholeNumber(r.items)); }},
        {trKey("reports.supplierPurchases.colTotalCost"), ReportColumnAlign::right, false,
         [](const SupplierPurchasesRow& r) { return maskedMoneyCell(r.totalCost, true); }},
        {trKey("reports.supplierPurchases.colLastPurchase"), ReportColumnAlign::left, false,
         [](const SupplierPurchasesRow& r) { return figureCell(ReportTexts::shownDateOrDash(r.lastPurchase)); }},
    };
}

}  // namespace reports
