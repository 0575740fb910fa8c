#include "features/purchasing/data/datasources/purchase_order_datasource.h"

#include "core/database/database_service.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "core/utils/stored_numbers.h"
#include "core/utils/stored_time.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QUuid>

#include <exception>
#include <map>
#include <stdexcept>

namespace purchasing {

namespace {

QString columnText(SQLite::Statement& row, int column) {
    const SQLite::Column value = row.getColumn(column);
    return value.isNull() ? QString() : QString::fromStdString(value.getString());
}

QDateTime storedTime(const QString& value) {
    return QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

template <typename T, typename Fn>
ApiResult<T> attempt(Fn&& fn) {
    try {
        return Success<T>{fn()};
    } catch (const std::exception& e) {
        return ApiResult<T>{Failure{errorOf(e)}};
    }
}

const char* textOf(PurchaseOrderDatasource::Refusal refusal) {
    switch (refusal) {
    case PurchaseOrderDatasource::Refusal::noLines: return PurchaseOrderDatasource::kNoLines;
    case PurchaseOrderDatasource::Refusal::badLine: return PurchaseOrderDatasource::kBadLine;
    case PurchaseOrderDatasource::Refusal::noSupplier: return PurchaseOrderDatasource::kNoSupplier;
    case PurchaseOrderDatasource::Refusal::noSuchOrder: return PurchaseOrderDatasource::kNoSuchOrder;
    case PurchaseOrderDatasource::Refusal::notDraft: return PurchaseOrderDatasource::kNotDraft;
    case PurchaseOrderDatasource::Refusal::cancelled: return PurchaseOrderDatasource::kCancelled;
    }
    return PurchaseOrderDatasource::kCancelled;
}

[[noreturn]] void refuse(PurchaseOrderDatasource::Refusal refusal) { throw KindedError(refusal, textOf(refusal)); }

const char* const kHeaders =
    "SELECT o.id, o.number, o.supplier_id, s.company_name, o.status, o.note, o.created_at, o.updated_at, o.sent_at, "
    "(SELECT COUNT(*) FROM stock_entries e WHERE e.purchase_order_id = o.id) "
    "FROM purchase_orders o LEFT JOIN suppliers s ON s.id = o.supplier_id ";

// Received: the quantities of the line's product on the receipts that name its order.
const char* const kLines =
    "SELECT l.purchase_order_id, l.id, l.product_id, p.name, p.sku, u.symbol, l.quantity, l.expected_cost, "
    "IFNULL((SELECT SUM(i.quantity) FROM stock_entries e JOIN stock_entry_items i ON i.stock_entry_id = e.id "
    "WHERE e.purchase_order_id = l.purchase_order_id AND i.product_id = l.product_id), 0) "
    "FROM purchase_order_lines l JOIN products p ON p.id = l.product_id LEFT JOIN units u ON u.id = p.unit_id ";

PurchaseOrder headerOf(SQLite::Statement& row) {
    PurchaseOrder order;
    order.id = columnText(row, 0);
    order.number = columnText(row, 1);
    order.supplierId = columnText(row, 2);
    order.supplierName = columnText(row, 3);
    order.status = statusFromName(columnText(row, 4)).value_or(OrderStatus::draft);
    order.note = columnText(row, 5);
    order.createdAt = storedTime(columnText(row, 6));
    order.updatedAt = storedTime(columnText(row, 7));
    if (!row.getColumn(8).isNull()) order.sentAt = storedTime(columnText(row, 8));
    order.receipts = row.getColumn(9).getInt();
    return order;
}

PurchaseOrderLine lineOf(SQLite::Statement& row) {
    PurchaseOrderLine line;
    line.id = columnText(row, 1);
    line.productId = columnText(row, 2);
    line.productName = columnText(row, 3);
    line.sku = columnText(row, 4);
    line.unit = columnText(row, 5);
    line.quantity = row.getColumn(6).getInt64();
    line.expectedCost = row.getColumn(7).getDouble();
    line.received = row.getColumn(8).getDouble();
    return line;
}

// Orders read with the headers' WHERE clause and its bound texts.
QList<PurchaseOrder> readOrders(SQLite::Database& db, const std::string& where, const std::vector<std::string>& binds) {
    SQLite::Statement headers(db, std::string(kHeaders) + where + " ORDER BY o.created_at DESC, o.rowid DESC");
    for (size_t i = 0; i < binds.size(); ++i) headers.bind(static_cast<int>(i) + 1, binds[i]);
    QList<PurchaseOrder> orders;
    QHash<QString, qsizetype> index;
    while (headers.executeStep()) {
        orders.append(headerOf(headers));
        index.insert(orders.last().id, orders.size() - 1);
    }
    if (orders.isEmpty()) return orders;
    const bool one = orders.size() == 1;
    SQLite::Statement lines(
        db, std::string(kLines) + (one ? "WHERE l.purchase_order_id = ? " : "") + "ORDER BY l.position, l.rowid");
    if (one) lines.bind(1, orders.first().id.toStdString());
    while (lines.executeStep()) {
        const auto found = index.constFind(columnText(lines, 0));
        if (found != index.constEnd()) orders[*found].lines.append(lineOf(lines));
    }
    return orders;
}

PurchaseOrder readOrder(SQLite::Database& db, const std::string& id) {
    const QList<PurchaseOrder> found = readOrders(db, "WHERE o.id = ?", {id});
    if (found.isEmpty()) refuse(PurchaseOrderDatasource::Refusal::noSuchOrder);
    return found.first();
}

// A product named twice is one line with both quantities; the first cost stands.
QList<OrderLineInput> checkedLines(const OrderInput& input) {
    if (input.supplierId.isEmpty()) refuse(PurchaseOrderDatasource::Refusal::noSupplier);
    QList<OrderLineInput> lines;
    for (const OrderLineInput& line : input.lines) {
        if (line.productId.isEmpty() || line.quantity <= 0) refuse(PurchaseOrderDatasource::Refusal::badLine);
        StoredNumbers::requireFinite(line.expectedCost, "expected_cost");
        if (line.expectedCost < 0) refuse(PurchaseOrderDatasource::Refusal::badLine);
        bool merged = false;
        for (OrderLineInput& kept : lines)
            if (kept.productId == line.productId) {
                kept.quantity += line.quantity;
                merged = true;
            }
        if (!merged) lines.append(line);
    }
    if (lines.isEmpty()) refuse(PurchaseOrderDatasource::Refusal::noLines);
    return lines;
}

void writeLines(SQLite::Database& db, const std::string& orderId, const QList<OrderLineInput>& lines) {
    SQLite::Statement remove(db, "DELETE FROM purchase_order_lines WHERE purchase_order_id = ?");
    remove.bind(1, orderId);
    remove.exec();
    SQLite::Statement insert(db, "INSERT INTO purchase_order_lines (id, purchase_order_id, product_id, position, "
                                 "quantity, expected_cost) VALUES (?, ?, ?, ?, ?, ?)");
    int position = 1;
    for (const OrderLineInput& line : lines) {
        insert.bind(1, newId().toStdString());
        insert.bind(2, orderId);
        insert.bind(3, line.productId.toStdString());
        insert.bind(4, position++);
        insert.bind(5, static_cast<int64_t>(line.quantity));
        insert.bind(6, line.expectedCost);
        insert.exec();
        insert.reset();
    }
}

void appendEvent(SQLite::Database& db, till_sync::TillWrite& till, const std::string& id) {
    nlohmann::ordered_json state;
    state["order"] = till_sync::RowState::one(db, "purchase_orders", "id", id);
    state["lines"] = till_sync::RowState::many(db, "purchase_order_lines", "purchase_order_id", id);
    till.append("purchase_order", "upsert", id, std::move(state));
}

std::string statusOf(SQLite::Database& db, const std::string& id) {
    SQLite::Statement query(db, "SELECT status FROM purchase_orders WHERE id = ?");
    query.bind(1, id);
    if (!query.executeStep()) refuse(PurchaseOrderDatasource::Refusal::noSuchOrder);
    return query.getColumn(0).getString();
}

}  // namespace

PurchaseOrderDatasource::PurchaseOrderDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

QFuture<ApiResult<QList<PurchaseOrder>>> PurchaseOrderDatasource::orders(OrderFilter filter) {
    return database_->run([filter](SQLite::Database& db) {
        return attempt<QList<PurchaseOrder>>([&] {
            std::string where = "WHERE 1 = 1";
            std::vector<std::string> binds;
            if (!filter.supplierId.isEmpty()) {
                where += " AND o.supplier_id = ?";
                binds.push_back(filter.supplierId.toStdString());
            }
            if (filter.from) {
                where += " AND o.created_at >= ?";
                binds.push_back(filter.from->toString(Qt::ISODate).toStdString());
            }
            if (filter.to) {
                where += " AND o.created_at < ?";
                binds.push_back(filter.to->addDays(1).toString(Qt::ISODate).toStdString());
            }
            QList<PurchaseOrder> all = readOrders(db, where, binds);
            QList<PurchaseOrder> kept;
            for (PurchaseOrder& order : all)
                if (filter.accepts(order)) kept.append(std::move(order));
            return kept;
        });
    });
}

QFuture<ApiResult<PurchaseOrder>> PurchaseOrderDatasource::order(QString id) {
    return database_->run([id = id.toStdString()](SQLite::Database& db) {
        return attempt<PurchaseOrder>([&] { return readOrder(db, id); });
    });
}

QFuture<ApiResult<QStringList>> PurchaseOrderDatasource::createDrafts(QList<OrderInput> inputs) {
    return database_->run([inputs](SQLite::Database& db) {
        return attempt<QStringList>([&] {
            std::vector<QList<OrderLineInput>> checked;
            for (const OrderInput& input : inputs) checked.push_back(checkedLines(input));
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            QStringList ids;
            const std::string now = localTimeNow().left(19).toStdString();
            SQLite::Statement insert(db, "INSERT INTO purchase_orders (id, number, till_id, supplier_id, status, note, "
                                         "created_at, updated_at) VALUES (?, ?, ?, ?, 'draft', ?, ?, ?)");
            for (qsizetype i = 0; i < inputs.size(); ++i) {
                const std::string id = newId().toStdString();
                insert.bind(1, id);
                insert.bind(2, till.number(till_sync::Series::PurchaseOrder));
                insert.bind(3, till.tillId());
                insert.bind(4, inputs[i].supplierId.toStdString());
                if (inputs[i].note.trimmed().isEmpty())
                    insert.bind(5);
                else
                    insert.bind(5, inputs[i].note.trimmed().toStdString());
                insert.bind(6, now);
                insert.bind(7, now);
                insert.exec();
                insert.reset();
                writeLines(db, id, checked[static_cast<size_t>(i)]);
                appendEvent(db, till, id);
                ids << QString::fromStdString(id);
            }
            till.commit(transaction);
            return ids;
        });
    });
}

QFuture<ApiResult<bool>> PurchaseOrderDatasource::updateDraft(QString id, OrderInput input) {
    return database_->run([id = id.toStdString(), input](SQLite::Database& db) {
        return attempt<bool>([&] {
            const QList<OrderLineInput> lines = checkedLines(input);
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            if (statusOf(db, id) != "draft") refuse(PurchaseOrderDatasource::Refusal::notDraft);
            SQLite::Statement update(db, "UPDATE purchase_orders SET supplier_id = ?, note = ?, updated_at = ? "
                                         "WHERE id = ?");
            update.bind(1, input.supplierId.toStdString());
            if (input.note.trimmed().isEmpty())
                update.bind(2);
            else
                update.bind(2, input.note.trimmed().toStdString());
            update.bind(3, localTimeNow().left(19).toStdString());
            update.bind(4, id);
            update.exec();
            writeLines(db, id, lines);
            appendEvent(db, till, id);
            till.commit(transaction);
            return true;
        });
    });
}

QFuture<ApiResult<bool>> PurchaseOrderDatasource::markSent(QString id) {
    return database_->run([id = id.toStdString()](SQLite::Database& db) {
        return attempt<bool>([&] {
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            if (statusOf(db, id) != "draft") refuse(PurchaseOrderDatasource::Refusal::notDraft);
            const std::string now = localTimeNow().left(19).toStdString();
            SQLite::Statement update(db, "UPDATE purchase_orders SET status = 'sent', sent_at = ?, updated_at = ? "
                                         "WHERE id = ? AND status = 'draft'");
            update.bind(1, now);
            update.bind(2, now);
            update.bind(3, id);
            update.exec();
            appendEvent(db, till, id);
            till.commit(transaction);
            return true;
        });
    });
}

QFuture<ApiResult<bool>> PurchaseOrderDatasource::cancel(QString id) {
    return database_->run([id = id.toStdString()](SQLite::Database& db) {
        return attempt<bool>([&] {
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            if (statusOf(db, id) == "cancelled") refuse(PurchaseOrderDatasource::Refusal::cancelled);
            SQLite::Statement update(db,
                                     "UPDATE purchase_orders SET status = 'cancelled', updated_at = ? WHERE id = ?");
            update.bind(1, localTimeNow().left(19).toStdString());
            update.bind(2, id);
            update.exec();
            appendEvent(db, till, id);
            till.commit(transaction);
            return true;
        });
    });
}

QFuture<ApiResult<QHash<QString, double>>> PurchaseOrderDatasource::lastCosts(QStringList productIds) {
    return database_->run([productIds](SQLite::Database& db) {
        return attempt<QHash<QString, double>>([&] {
            SQLite::Statement query(
                db,
                "SELECT IFNULL((SELECT i.cost_price FROM stock_entry_items i JOIN stock_entries e "
                "ON e.id = i.stock_entry_id WHERE i.product_id = p.id ORDER BY e.receipt_date DESC, "
                "e.created_at DESC, e.rowid DESC, i.rowid DESC LIMIT 1), p.cost_price) FROM products p WHERE p.id = ?");
            QHash<QString, double> costs;
            for (const QString& id : productIds) {
                query.bind(1, id.toStdString());
                if (query.executeStep() && !query.getColumn(0).isNull())
                    costs.insert(id, query.getColumn(0).getDouble());
                query.reset();
            }
            return costs;
        });
    });
}

}  // namespace purchasing
