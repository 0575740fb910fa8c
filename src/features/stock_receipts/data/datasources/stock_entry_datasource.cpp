#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"

#include "core/database/database_service.h"
#include "core/format/negative_stock.h"
#include "core/state/effective_settings.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "core/utils/sql_row.h"
#include "core/utils/stored_numbers.h"
#include "core/utils/stored_time.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QHash>

#include <map>
#include <stdexcept>

namespace {

constexpr const char* kNoProduct = "A receipt line has no product.";

struct OldLine {
    std::string productId;
    double quantity;
};

// Lines without a product would make the header's totals disagree with the stored lines;
// a cost that is no number would become the product's cost.
void requireWritable(const StockEntryModel& entry) {
    for (const StockEntryLineModel& line : entry.lines) {
        if (!line.product.productId || line.product.productId->isEmpty()) throw std::runtime_error(kNoProduct);
        StoredNumbers::requireFinite(line.costPrice, "cost_price");
    }
    StoredNumbers::requireFinite(entry.totalCost(), "total_cost");
}

std::vector<OldLine> loadOldLines(SQLite::Database& db, const std::string& id) {
    SQLite::Statement query(db, "SELECT * FROM stock_entry_items WHERE stock_entry_id = ?");
    query.bind(1, id);
    std::vector<OldLine> lines;
    while (query.executeStep())
        lines.push_back({query.getColumn("product_id").getString(), query.getColumn("quantity").getDouble()});
    return lines;
}

// Unless negative stock is allowed, a change that takes a product below zero stops the
// write before anything is written: the receipt's quantities were sold meanwhile.
void requireStockStays(SQLite::Database& db, bool allowNegativeStock, const std::vector<OldLine>& removed,
                       const QList<StockEntryLineModel>& added) {
    if (allowNegativeStock) return;
    std::map<std::string, double> changes;
    for (const OldLine& line : removed) changes[line.productId] -= line.quantity;
    for (const StockEntryLineModel& line : added)
        changes[line.product.productId->toStdString()] += static_cast<double>(line.quantity);
    NegativeStock::require(db, changes);
}

// The receipt and its lines as they stand.
nlohmann::ordered_json receiptState(SQLite::Database& db, const std::string& id) {
    nlohmann::ordered_json state;
    state["receipt"] = till_sync::RowState::one(db, "stock_entries", "id", id);
    state["items"] = till_sync::RowState::many(db, "stock_entry_items", "stock_entry_id", id);
    return state;
}

void reverseOldStock(SQLite::Database& db, const std::vector<OldLine>& lines) {
    SQLite::Statement update(db, "UPDATE products SET current_stock = current_stock - ? WHERE id = ?");
    for (const OldLine& line : lines) {
        update.bind(1, line.quantity);
        update.bind(2, line.productId);
        update.exec();
        update.reset();
    }
}

void insertLines(SQLite::Database& db, const StockEntryModel& entry, const QString* fixedTime) {
    SQLite::Statement insert(db, "INSERT INTO stock_entry_items (id, product_id, quantity, cost_price, total, "
                                 "stock_entry_id) VALUES (?, ?, ?, ?, ?, ?)");
    SQLite::Statement stock(db, "UPDATE products SET current_stock = current_stock + ?, cost_price = ?, "
                                "updated_at = ? WHERE id = ?");
    for (const StockEntryLineModel& line : entry.lines) {
        const std::string productId = line.product.productId->toStdString();
        insert.bind(1, line.id.toStdString());
        insert.bind(2, productId);
        insert.bind(3, static_cast<int64_t>(line.quantity));
        insert.bind(4, line.costPrice);
        insert.bind(5, static_cast<double>(line.quantity) * line.costPrice);
        insert.bind(6, entry.id.toStdString());
        insert.exec();
        insert.reset();
        const QString time = fixedTime ? *fixedTime : storedLocalTime(QDateTime::currentDateTime());
        stock.bind(1, static_cast<int64_t>(line.quantity));
        stock.bind(2, line.costPrice);
        stock.bind(3, time.toStdString());
        stock.bind(4, productId);
        stock.exec();
        stock.reset();
    }
}

}  // namespace

StockEntryDatasource::StockEntryDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

QString StockEntryDatasource::changedReceiptDateText(const QDateTime& time) {
    QString text = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (time.timeSpec() == Qt::UTC) text += QLatin1Char('Z');
    return text;
}

QFuture<ApiResult<QList<StockEntryModel>>> StockEntryDatasource::getEntries() {
    return database_->run([](SQLite::Database& db) -> ApiResult<QList<StockEntryModel>> {
        try {
            SQLite::Statement query(
                db,
                "SELECT e.id AS stock_entry_id, e.number, e.purchase_order_id, e.supplier_id, sup.company_name, e.receipt_date, e.note, "
                "e.created_at, e.updated_at, l.id AS line_id, l.product_id, l.quantity, l.cost_price, "
                "p.name AS product_name, p.sku, p.unit_id, u.name AS unit_name, u.symbol "
                "FROM stock_entries e "
                "INNER JOIN suppliers sup ON sup.id = e.supplier_id "
                "INNER JOIN stock_entry_items l ON l.stock_entry_id = e.id "
                "INNER JOIN products p ON p.id = l.product_id "
                "INNER JOIN units u ON u.id = p.unit_id "
                "ORDER BY e.receipt_date DESC");
            QList<StockEntryModel> entries;
            QHash<QString, qsizetype> index;
            while (query.executeStep()) {
                const QVariantMap row = SqlRow::toMap(query);
                const QString id = row.value(QStringLiteral("stock_entry_id")).toString();
                auto found = index.constFind(id);
                if (found == index.constEnd()) {
                    entries.append(StockEntryModel::fromMap(row));
                    found = index.insert(id, entries.size() - 1);
                }
                entries[*found].lines.append(StockEntryLineModel::fromMap(row));
            }
            return Success<QList<StockEntryModel>>{std::move(entries)};
        } catch (const std::exception& e) {
            return ApiResult<QList<StockEntryModel>>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<bool>> StockEntryDatasource::insertEntry(StockEntryModel entry) {
    return database_->run([entry = std::move(entry)](SQLite::Database& db) -> ApiResult<bool> {
        try {
            requireWritable(entry);
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            const QVariantMap row = entry.toMap();
            const char* const columns[] = {"id",          "total_quantity",   "total_items", "total_cost",
                                           "supplier_id", "receipt_date",     "note",        "created_at",
                                           "updated_at",  "purchase_order_id"};
            SQLite::Statement insert(db, "INSERT INTO stock_entries (id, total_quantity, total_items, total_cost, "
                                         "supplier_id, receipt_date, note, created_at, updated_at, purchase_order_id) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            int position = 1;
            for (const char* column : columns) SqlRow::bind(insert, position++, row.value(QString::fromLatin1(column)));
            insert.exec();
            const std::string id = entry.id.toStdString();
            SQLite::Statement stamp(db, "UPDATE stock_entries SET number = ?, till_id = ? WHERE id = ?");
            stamp.bind(1, till.number(till_sync::Series::Receipt));
            stamp.bind(2, till.tillId());
            stamp.bind(3, id);
            stamp.exec();
            insertLines(db, entry, nullptr);
            till.append("stock_receipt", "upsert", id, receiptState(db, id));
            till.commit(transaction);
            return Success<bool>{true};
        } catch (const std::exception& e) {
            return ApiResult<bool>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<bool>> StockEntryDatasource::updateEntry(StockEntryModel entry) {
    const bool allowNegativeStock = EffectiveSettings::current().allowNegativeStock;
    return database_->run([entry = std::move(entry), allowNegativeStock](SQLite::Database& db) {
        return NegativeStock::attempt([&] {
            requireWritable(entry);
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            const std::string id = entry.id.toStdString();
            const std::vector<OldLine> old = loadOldLines(db, id);
            requireStockStays(db, allowNegativeStock, old, entry.lines);
            reverseOldStock(db, old);
            SQLite::Statement remove(db, "DELETE FROM stock_entry_items WHERE stock_entry_id = ?");
            remove.bind(1, id);
            remove.exec();
            const QString now = storedLocalTime(QDateTime::currentDateTime());
            SQLite::Statement header(db, "UPDATE stock_entries SET supplier_id = ?, note = ?, receipt_date = ?, "
                                         "total_items = ?, total_quantity = ?, total_cost = ?, updated_at = ? "
                                         "WHERE id = ?");
            SqlRow::bind(header, 1, entry.supplier.id ? QVariant(*entry.supplier.id) : QVariant());
            SqlRow::bind(header, 2, entry.note ? QVariant(*entry.note) : QVariant());
            header.bind(3, changedReceiptDateText(entry.receiptDate).toStdString());
            header.bind(4, static_cast<int64_t>(entry.lines.size()));
            header.bind(5, entry.totalQuantity());
            header.bind(6, entry.totalCost());
            header.bind(7, now.toStdString());
            header.bind(8, id);
            header.exec();
            insertLines(db, entry, &now);
            till.append("stock_receipt", "upsert", id, receiptState(db, id));
            till.commit(transaction);
        });
    });
}

QFuture<ApiResult<bool>> StockEntryDatasource::deleteEntry(QString id) {
    const bool allowNegativeStock = EffectiveSettings::current().allowNegativeStock;
    return database_->run([id = id.toStdString(), allowNegativeStock](SQLite::Database& db) {
        return NegativeStock::attempt([&] {
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            const std::vector<OldLine> old = loadOldLines(db, id);
            requireStockStays(db, allowNegativeStock, old, {});
            reverseOldStock(db, old);
            nlohmann::ordered_json state = receiptState(db, id);
            SQLite::Statement remove(db, "DELETE FROM stock_entries WHERE id = ?");
            remove.bind(1, id);
            remove.exec();
            till.append("stock_receipt", "delete", id, std::move(state));
            till.commit(transaction);
        });
    });
}
