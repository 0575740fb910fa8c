#include "features/sale_history/data/datasource/sale_history_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"

#include <QHash>
#include <QVariantMap>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace {

const char* const kSelectSales =
    "SELECT s.id AS sale_id, s.total_items, s.total_quantity, s.subtotal, s.discount_amount, s.tax_enabled, "
    "s.tax_percentage, s.tax_amount, s.total_amount, s.note, s.created_at, s.updated_at, s.payment_method, "
    "s.cashier_name, s.status, si.id AS sale_item_id, si.product_id, si.quantity, si.selling_price, si.total, "
    "si.cost_price_at_sale, p.name, p.sku, p.barcode, p.image_url, p.selling_price AS product_price, "
    "p.cost_price AS product_cost_price "
    "FROM sales s INNER JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON p.id = si.product_id "
    "ORDER BY s.created_at DESC";

QVariant columnValue(const SQLite::Column& column) {
    switch (column.getType()) {
        case SQLITE_INTEGER: return QVariant(static_cast<qint64>(column.getInt64()));
        case SQLITE_FLOAT: return QVariant(column.getDouble());
        case SQLITE_TEXT: return QVariant(QString::fromUtf8(column.getText(), column.getBytes()));
        case SQLITE_BLOB: return QVariant(QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
        default: return QVariant();
    }
}

}  // namespace

SaleHistoryDatasource::SaleHistoryDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

QFuture<ApiResult<QList<SaleModel>>> SaleHistoryDatasource::getSales() {
    // The grouping runs on the worker with the reading: it grows with the history.
    return database_->run([](SQLite::Database& db) -> ApiResult<QList<SaleModel>> {
        try {
            SQLite::Statement query(db, kSelectSales);
            const int columns = query.getColumnCount();
            QStringList names;
            for (int i = 0; i < columns; ++i) names << QString::fromUtf8(query.getColumnName(i));

            QList<SaleModel> sales;
            QHash<QString, qsizetype> positions;
            while (query.executeStep()) {
                QVariantMap row;
                for (int i = 0; i < columns; ++i) row.insert(names[i], columnValue(query.getColumn(i)));
                const QString saleId = StrictRow::requiredText(row, QStringLiteral("sale_id"));
                SaleItemModel item = SaleItemModel::fromMap(row);
                auto found = positions.constFind(saleId);
                if (found == positions.cend()) {
                    found = positions.insert(saleId, sales.size());
                    sales.append(SaleModel::fromMap(row, saleId));
                }
                sales[*found].items.append(std::move(item));
            }
            return Success<QList<SaleModel>>{std::move(sales)};
        } catch (const std::exception& e) {
            return ApiResult<QList<SaleModel>>::failure(QString::fromUtf8(e.what()));
        }
    });
}
