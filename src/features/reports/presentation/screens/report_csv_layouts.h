#pragma once

#include "core/documents/spreadsheet_writer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace reports {

struct InventoryValuationRow;
struct LowStockRow;
struct OutOfStockRow;
struct StockMovementRow;
struct SupplierPurchasesRow;
struct StockAdjustmentHistoryRow;

// What one report writes to its CSV file or workbook: the suggested base name, the header
// keys (each translated when the file is written), the texts of one row in file order, how
// a workbook keeps each column and the translation key of its sheet's name.
template <typename Row>
struct ReportCsvLayout {
    QString baseName;
    QStringList headerKeys;
    std::function<QStringList(const Row&)> row;
    std::vector<ColumnKind> kinds;
    QString sheetKey;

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
