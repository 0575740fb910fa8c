#include "features/purchasing/data/datasources/reorder_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/sales_figures.h"
#include "core/utils/stored_time.h"

#include <SQLiteCpp/Statement.h>

#include <QHash>

#include <algorithm>
#include <exception>

namespace purchasing {

namespace {

QString text(SQLite::Statement& row, int column) {
    const SQLite::Column value = row.getColumn(column);
    return value.isNull() ? QString() : QString::fromStdString(value.getString());
}

// Each product's latest receipt line, for its supplier and cost.
#define AMBREL_LATEST_RECEIPT                                                                              \
    " FROM stock_entry_items i JOIN stock_entries e ON e.id = i.stock_entry_id WHERE i.product_id = p.id " \
    "ORDER BY e.receipt_date DESC, e.created_at DESC, e.rowid DESC, i.rowid DESC LIMIT 1"

}  // namespace

ReorderDatasource::ReorderDatasource(std::shared_ptr<DatabaseService> database) : database_(std::move(database)) {}

QFuture<ApiResult<QList<ReorderSuggestion>>> ReorderDatasource::suggestions(int periodDays, int targetDays,
                                                                            QDateTime now) {
    const std::string since = storedLocalTime(now.addDays(-periodDays)).toStdString();
    const std::string until = storedLocalTime(now).toStdString();
    return database_->run([since, until, periodDays,
                           targetDays](SQLite::Database& db) -> ApiResult<QList<ReorderSuggestion>> {
        try {
            SQLite::Statement query(
                db, "SELECT p.id, p.name, p.sku, p.current_stock, IFNULL(p.min_stock, 0), p.cost_price, "
                    "(SELECT i.cost_price" AMBREL_LATEST_RECEIPT "), (SELECT e.supplier_id" AMBREL_LATEST_RECEIPT "), "
                    "IFNULL((SELECT SUM(i.quantity) FROM sale_items i JOIN sales s ON s.id = i.sale_id "
                    "WHERE i.product_id = p.id AND " AMBREL_COUNTED_SALE
                    " AND s.created_at >= ? AND s.created_at <= ?), 0) "
                    "FROM products p WHERE p.current_stock <= IFNULL(p.min_stock, 0)");
            query.bind(1, since);
            query.bind(2, until);
            QList<ReorderSuggestion> list;
            while (query.executeStep()) {
                ReorderSuggestion s;
                s.productId = text(query, 0);
                s.productName = text(query, 1);
                s.sku = text(query, 2);
                s.stock = query.getColumn(3).getDouble();
                s.minimum = query.getColumn(4).getDouble();
                s.lastCost =
                    query.getColumn(6).isNull() ? query.getColumn(5).getDouble() : query.getColumn(6).getDouble();
                s.supplierId = text(query, 7);
                s.soldInPeriod = query.getColumn(8).getDouble();
                s.figures = reorderFigures(s.stock, s.minimum, s.soldInPeriod, periodDays, targetDays);
                list.append(std::move(s));
            }
            SQLite::Statement names(db, "SELECT id, company_name FROM suppliers");
            QHash<QString, QString> supplierNames;
            while (names.executeStep()) supplierNames.insert(text(names, 0), text(names, 1));
            for (ReorderSuggestion& s : list) s.supplierName = supplierNames.value(s.supplierId);
            std::stable_sort(list.begin(), list.end(), [](const ReorderSuggestion& a, const ReorderSuggestion& b) {
                if (a.supplierId.isEmpty() != b.supplierId.isEmpty()) return b.supplierId.isEmpty();
                const int bySupplier = QString::compare(a.supplierName, b.supplierName, Qt::CaseInsensitive);
                if (bySupplier != 0) return bySupplier < 0;
                if (a.supplierId != b.supplierId) return a.supplierId < b.supplierId;
                return QString::compare(a.productName, b.productName, Qt::CaseInsensitive) < 0;
            });
            return Success<QList<ReorderSuggestion>>{std::move(list)};
        } catch (const std::exception& e) {
            return ApiResult<QList<ReorderSuggestion>>::failure(QString::fromUtf8(e.what()));
        }
    });
}

}  // namespace purchasing
