#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace stock_adjustment_history {

namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

QString requiredText(const SQLite::Column& column, const char* what) {
    if (!column.isText()) fail(std::string(what) + " is not a text");
    return QString::fromUtf8(column.getText());
}

double requiredNumber(const SQLite::Column& column, const char* what) {
    if (column.isInteger()) return static_cast<double>(column.getInt64());
    if (column.isFloat()) return column.getDouble();
    fail(std::string(what) + " is not a number");
}

// Truncated toward zero; a figure no whole number can hold is refused rather than wrapped.
qint64 wholeNumber(const SQLite::Column& column, const char* what) {
    if (column.isInteger()) return column.getInt64();
    const double value = requiredNumber(column, what);
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) fail(std::string(what) + " is out of range");
    return static_cast<qint64>(std::trunc(value));
}

const char* const kSelectLines =
    "SELECT stock_adjustment_items.adjustment_quantity, stock_adjustment_items.current_stock, "
    "products.name, products.sku FROM stock_adjustment_items "
    "INNER JOIN products ON products.id = stock_adjustment_items.product_id "
    "WHERE stock_adjustment_items.stock_adjustment_id = ?";

}  // namespace

StockAdjustmentHistoryDatasource::StockAdjustmentHistoryDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

std::vector<ProductAdjustmentModel> StockAdjustmentHistoryDatasource::getAdjustmentProducts(
    SQLite::Database& db, const QString& adjustmentId) {
    SQLite::Statement query(db, kSelectLines);
    query.bind(1, adjustmentId.toStdString());
    std::vector<ProductAdjustmentModel> lines;
    while (query.executeStep()) {
        ProductAdjustmentModel line;
        line.adjustmentQuantity = wholeNumber(query.getColumn(0), "adjustment_quantity");
        line.currentStock = wholeNumber(query.getColumn(1), "current_stock");
        line.name = requiredText(query.getColumn(2), "Product name");
        line.sku = requiredText(query.getColumn(3), "Product SKU");
        lines.push_back(std::move(line));
    }
    return lines;
}

QFuture<ApiResult<AdjustmentList>> StockAdjustmentHistoryDatasource::getAdjustments() {
    // One worker job: the header query, then each header's lines in turn, so no write can
    // land between a header and its lines.
    return database_
        ->run([](SQLite::Database& db) -> ApiResult<AdjustmentList> {
            try {
                SQLite::Statement headers(db, "SELECT * FROM stock_adjustments ORDER BY created_at DESC");
                AdjustmentList adjustments;
                while (headers.executeStep()) {
                    AdjustmentModel adjustment;
                    const QString id = requiredText(headers.getColumn("id"), "id");
                    adjustment.products = getAdjustmentProducts(db, id);
                    adjustment.id = id;
                    if (const SQLite::Column number = headers.getColumn("number"); number.isText())
                        adjustment.number = QString::fromStdString(number.getString());
                    adjustment.createdAt =
                        StrictRow::requiredTimeValue(requiredText(headers.getColumn("created_at"), "created_at"),
                                                     QStringLiteral("created_at"))
                            .toLocalTime();
                    const QString reason = requiredText(headers.getColumn("reason"), "reason");
                    // A reason another program or build stored is shown as it stands.
                    adjustment.reason = adjustmentReasonFromName(reason);
                    if (!adjustment.reason) adjustment.unknownReason = reason;
                    const QString status = requiredText(headers.getColumn("status"), "status");
                    const auto knownStatus = adjustmentStatusFromName(status);
                    if (!knownStatus) fail("Unknown adjustment status \"" + status.toStdString() + "\"");
                    adjustment.status = *knownStatus;
                    adjustment.createdBy = requiredText(headers.getColumn("created_by"), "created_by");
                    adjustment.totalInventoryValueChange = requiredNumber(
                        headers.getColumn("total_inventory_value_change"), "total_inventory_value_change");
                    adjustments.push_back(std::move(adjustment));
                }
                return Success<AdjustmentList>{std::move(adjustments)};
            } catch (const std::exception& e) {
                return ApiResult<AdjustmentList>::failure(QString::fromUtf8(e.what()));
            }
        })
        // A closed database fails before the job starts; it answers a failure all the same.
        .onFailed(
            [](const std::exception& e) { return ApiResult<AdjustmentList>::failure(QString::fromUtf8(e.what())); });
}

}  // namespace stock_adjustment_history
