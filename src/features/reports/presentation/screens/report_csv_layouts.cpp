#include "features/reports/presentation/screens/report_csv_layouts.h"

#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/utils/number_text.h"
#include "features/reports/data/models/inventory_valuation_model.h"
#include "features/reports/data/models/low_stock_model.h"
#include "features/reports/data/models/out_of_stock_model.h"
#include "features/reports/data/models/stock_adjustment_history_model.h"
#include "features/reports/data/models/stock_movement_model.h"
#include "features/reports/data/models/supplier_purchases_model.h"
#include "features/reports/presentation/screens/report_value_texts.h"

namespace reports {

using namespace ReportTexts;

QStringList translatedHeaders(const QStringList& keys) {
    QStringList headers;
    headers.reserve(keys.size());
    for (const QString& key : keys) headers.append(trKey(key));
    return headers;
}

namespace {

QString stockStatusName(StockStatus status) {
    switch (status) {
    case StockStatus::healthy: return QStringLiteral("healthy");
    case StockStatus::low: return QStringLiteral("low");
    case StockStatus::out: return QStringLiteral("out");
    }
    return {};
}

QString movementTypeName(StockMovementType type) {
    switch (type) {
    case StockMovementType::sale: return QStringLiteral("sale");
    case StockMovementType::purchase: return QStringLiteral("purchase");
    case StockMovementType::adjustment: return QStringLiteral("adjustment");
    }
    return {};
}

}  // namespace

namespace ReportCsvLayouts {

const ReportCsvLayout<InventoryValuationRow>& inventoryValuation() {
    static const ReportCsvLayout<InventoryValuationRow> layout{
        QStringLiteral("inventory_valuation"),
        {QStringLiteral("reports.inventoryValuation.colSku"),
         QStringLiteral("reports.inventoryValuation.colProductName"),
         QStringLiteral("reports.inventoryValuation.colStock"),
         QStringLiteral("reports.inventoryValuation.colCostPerUnit"),
         QStringLiteral("reports.inventoryValuation.colTotalValueExport"),
         QStringLiteral("reports.common.statusLabel")},
        [](const InventoryValuationRow& r) {
            return QStringList{r.sku,
                               r.productName,
                               quantityText(r.currentStock),
                               fixed(r.costPrice, 2),
                               fixed(r.value, 2),
                               stockStatusName(r.status)};
        },
        {ColumnKind::text, ColumnKind::text, ColumnKind::number, ColumnKind::number, ColumnKind::number,
         ColumnKind::value},
        QStringLiteral("reports.inventoryValuation.title")};
    return layout;
}

const ReportCsvLayout<LowStockRow>& lowStock() {
    static const ReportCsvLayout<LowStockRow> layout{
        QStringLiteral("low_stock"),
        {QStringLiteral("reports.lowStock.colProduct"), QStringLiteral("reports.common.categoryLabel"),
         QStringLiteral("reports.lowStock.colCurrentStock"), QStringLiteral("reports.lowStock.colMinimumStock"),
         QStringLiteral("reports.common.supplierColumnLabel"), QStringLiteral("reports.lowStock.colLastStockEntry")},
        [](const LowStockRow& r) {
            return QStringList{r.productName,
                               r.categoryName,
                               quantityText(r.currentStock),
                               quantityText(r.minStock),
                               textOrDash(r.supplierName),
                               dateOrDash(r.lastEntryDate)};
        },
        {ColumnKind::text, ColumnKind::text, ColumnKind::number, ColumnKind::number, ColumnKind::text,
         ColumnKind::date},
        QStringLiteral("reports.lowStock.title")};
    return layout;
}

const ReportCsvLayout<OutOfStockRow>& outOfStock() {
    static const ReportCsvLayout<OutOfStockRow> layout{
        QStringLiteral("out_of_stock"),
        {QStringLiteral("reports.outOfStock.colProduct"), QStringLiteral("reports.common.categoryLabel"),
         QStringLiteral("reports.common.supplierColumnLabel"), QStringLiteral("reports.outOfStock.colLastSale"),
         QStringLiteral("reports.outOfStock.colDaysOutOfStock")},
        [](const OutOfStockRow& r) {
            return QStringList{r.productName, r.categoryName, textOrDash(r.supplierName),
                               r.lastSale ? date(*r.lastSale) : trKey("reports.common.neverLabel"),
                               r.daysOut ? wholeNumber(*r.daysOut) : QStringLiteral("-")};
        },
        {ColumnKind::text, ColumnKind::text, ColumnKind::text, ColumnKind::date, ColumnKind::number},
        QStringLiteral("reports.outOfStock.title")};
    return layout;
}

const ReportCsvLayout<StockMovementRow>& stockMovement() {
    static const ReportCsvLayout<StockMovementRow> layout{
        QStringLiteral("stock_movement"),
        {QStringLiteral("reports.stockMovement.colDateTimeSlash"),
         QStringLiteral("reports.stockMovement.colProductSku"), QStringLiteral("reports.stockMovement.colType"),
         QStringLiteral("reports.stockMovement.colQty"), QStringLiteral("reports.stockMovement.colRefId"),
         QStringLiteral("reports.stockMovement.colUser"), QStringLiteral("reports.common.reasonLabel")},
        [](const StockMovementRow& r) {
            return QStringList{dateTime(r.movementDate),   r.productSku,  movementTypeName(r.movementType),
                               signedQuantity(r.quantity), r.referenceId, UserNames::shown(r.createdBy),
                               textOrDash(r.reason)};
        },
        {ColumnKind::date, ColumnKind::id, ColumnKind::value, ColumnKind::number, ColumnKind::id, ColumnKind::text,
         ColumnKind::value},
        QStringLiteral("reports.stockMovement.title")};
    return layout;
}

const ReportCsvLayout<SupplierPurchasesRow>& supplierPurchases() {
    static const ReportCsvLayout<SupplierPurchasesRow> layout{
        QStringLiteral("supplier_purchases"),
        {QStringLiteral("reports.common.supplierColumnLabel"), QStringLiteral("reports.common.ordersLabel"),
         QStringLiteral("reports.common.itemsLabel"), QStringLiteral("reports.supplierPurchases.colTotalCost"),
         QStringLiteral("reports.supplierPurchases.colLastPurchase")},
        [](const SupplierPurchasesRow& r) {
            return QStringList{r.supplierName, wholeNumber(r.orders), wholeNumber(r.items), fixed(r.totalCost, 2),
                               dateOrDash(r.lastPurchase)};
        },
        {ColumnKind::text, ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::date},
        QStringLiteral("reports.supplierPurchases.title")};
    return layout;
}

const ReportCsvLayout<StockAdjustmentHistoryRow>& stockAdjustmentHistory() {
    static const ReportCsvLayout<StockAdjustmentHistoryRow> layout{
        QStringLiteral("stock_adjustment_history"),
        {QStringLiteral("reports.stockAdjustmentHistory.colAdjustmentNumber"),
         QStringLiteral("reports.common.reasonLabel"), QStringLiteral("reports.common.itemsLabel"),
         QStringLiteral("reports.stockAdjustmentHistory.colValueImpact"),
         QStringLiteral("stockAdjustments.createdByLabel"), QStringLiteral("reports.common.statusLabel"),
         QStringLiteral("reports.stockAdjustmentHistory.colDate")},
        [](const StockAdjustmentHistoryRow& r) {
            return QStringList{r.adjustmentId,
                               r.reason,
                               wholeNumber(r.items),
                               fixed(r.valueImpact, 2),
                               UserNames::shown(r.createdBy),
                               r.status,
                               date(r.createdAt)};
        },
        {ColumnKind::id, ColumnKind::value, ColumnKind::number, ColumnKind::number, ColumnKind::text, ColumnKind::value,
         ColumnKind::date},
        QStringLiteral("reports.stockAdjustmentHistory.title")};
    return layout;
}

}  // namespace ReportCsvLayouts

}  // namespace reports
