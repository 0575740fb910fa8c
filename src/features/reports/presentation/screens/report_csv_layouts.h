#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace reports {

struct InventoryValuationRow;
struct LowStockRow;
struct OutOfStockRow;
struct StockMovementRow;
struct SupplierPurchasesRow;
struct StockAdjustmentHistoryRow;

// What one report writes to its CSV file: the suggested base name, the header keys (each
// translated when the file is written) and the texts of one row, in file order.
template <typename Row>
struct ReportCsvLayout {
    QString baseName;
    QStringList headerKeys;
    std::function<QStringList(const Row&)> row;

    QStringList headers() const;
    QList<QStringList> rows(const QList<Row>& rows) const {
        QList<QStringList> texts;
        texts.reserve(rows.size());
        for (const Row& r : rows) texts.append(row(r));
        return texts;
    }
};

QStringList translatedHeaders(const QStringList& keys);

template <typename Row>
QStringList ReportCsvLayout<Row>::headers() const {
    return translatedHeaders(headerKeys);
}

namespace ReportCsvLayouts {
const ReportCsvLayout<InventoryValuationRow>& inventoryValuation();
const ReportCsvLayout<LowStockRow>& lowStock();
const ReportCsvLayout<OutOfStockRow>& outOfStock();
const ReportCsvLayout<StockMovementRow>& stockMovement();
const ReportCsvLayout<SupplierPurchasesRow>& supplierPurchases();
const ReportCsvLayout<StockAdjustmentHistoryRow>& stockAdjustmentHistory();
}  // namespace ReportCsvLayouts

}  // namespace reports
