#include "features/stock_take/data/datasources/stock_take_datasource.h"

#include "core/database/database_service.h"
#include "core/format/negative_stock.h"
#include "core/state/blind_counts.h"
#include "core/sync/till_write.h"
#include "core/utils/stored_time.h"
#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"
#include "features/stock_adjustment/data/models/stock_adjustment_model.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace stock_take {

namespace {

QString text(SQLite::Statement& row, int column) {
    const SQLite::Column value = row.getColumn(column);
    return value.isNull() ? QString() : QString::fromStdString(value.getString());
}

QDateTime storedTime(const QString& value) {
    QDateTime time = QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid()) time = QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return time;
}

template <typename T, typename Fn>
ApiResult<T> attempt(Fn&& fn) {
    try {
        return Success<T>{fn()};
    } catch (const NegativeStock::Refused& refused) {
        return Failure{NegativeStock::failureOf(refused)};
    } catch (const std::exception& e) {
        return ApiResult<T>{Failure{errorOf(e)}};
    }
}

const char* textOf(StockTakeDatasource::Refusal refusal) {
    switch (refusal) {
    case StockTakeDatasource::Refusal::nothingToCount: return StockTakeDatasource::kNothingToCount;
    case StockTakeDatasource::Refusal::alreadyPosted: return StockTakeDatasource::kAlreadyPosted;
    case StockTakeDatasource::Refusal::unknownCode: return StockTakeDatasource::kUnknownCode;
    case StockTakeDatasource::Refusal::notInCount: return StockTakeDatasource::kNotInCount;
    case StockTakeDatasource::Refusal::notWholeUnits: return StockTakeDatasource::kNotWholeUnits;
    case StockTakeDatasource::Refusal::badQuantity: return StockTakeDatasource::kBadQuantity;
    case StockTakeDatasource::Refusal::noSuchCount: return StockTakeDatasource::kNoSuchCount;
    }
    return StockTakeDatasource::kNoSuchCount;
}

[[noreturn]] void refuse(StockTakeDatasource::Refusal refusal) { throw KindedError(refusal, textOf(refusal)); }

// The products whose latest receipt came from the supplier.
constexpr const char* kSupplierProducts =
    "SELECT p.id FROM products p WHERE (SELECT e.supplier_id FROM stock_entry_items i "
    "JOIN stock_entries e ON e.id = i.stock_entry_id WHERE i.product_id = p.id "
    "ORDER BY e.receipt_date DESC, e.created_at DESC, e.rowid DESC LIMIT 1) = ?";

std::string openStatus(SQLite::Database& db, const std::string& id) {
    SQLite::Statement query(db, "SELECT status FROM stock_takes WHERE id = ?");
    query.bind(1, id);
    if (!query.executeStep()) refuse(StockTakeDatasource::Refusal::noSuchCount);
    return query.getColumn(0).getString();
}

void requireOpen(SQLite::Database& db, const std::string& id) {
    if (openStatus(db, id) != "open") refuse(StockTakeDatasource::Refusal::alreadyPosted);
}

// The last stock change recorded so far: a count made now follows every change up to it.
constexpr const char* kLastMove = "(SELECT IFNULL(MAX(id), 0) FROM stock_take_moves)";

// Read after every write that opens or closes a count, so the screens hide exactly these.
void publishBlindProducts(SQLite::Database& db) {
    SQLite::Statement query(db, "SELECT l.product_id FROM stock_take_lines l JOIN stock_takes t "
                                "ON t.id = l.stock_take_id WHERE t.blind = 1 AND t.status = 'open'");
    QSet<QString> products;
    while (query.executeStep()) products.insert(text(query, 0));
    BlindCounts::publish(std::move(products));
}

StockTake readTake(SQLite::Database& db, const std::string& id) {
    SQLite::Statement header(db, "SELECT scope, scope_id, scope_name, blind, status, started_at, posted_at, "
                                 "adjustment_id FROM stock_takes WHERE id = ?");
    header.bind(1, id);
    if (!header.executeStep()) refuse(StockTakeDatasource::Refusal::noSuchCount);
    StockTake take;
    take.id = QString::fromStdString(id);
    take.scope = {scopeFromName(text(header, 0)), text(header, 1), text(header, 2)};
    take.blind = header.getColumn(3).getInt() != 0;
    take.posted = text(header, 4) == QLatin1String("posted");
    take.startedAt = storedTime(text(header, 5));
    if (!header.getColumn(6).isNull()) take.postedAt = storedTime(text(header, 6));
    take.adjustmentId = text(header, 7);

    SQLite::Statement lines(
        db, "SELECT l.product_id, p.name, p.sku, p.barcode, c.name, u.name, l.snapshot, l.counted, p.cost_price, "
            "IFNULL((SELECT SUM(m.quantity) FROM stock_take_moves m WHERE m.stock_take_id = l.stock_take_id "
            "AND m.product_id = l.product_id), 0), "
            "IFNULL((SELECT SUM(m.quantity) FROM stock_take_moves m WHERE m.stock_take_id = l.stock_take_id "
            "AND m.product_id = l.product_id AND m.id <= IFNULL(l.counted_after_move, 0)), 0) "
            "FROM stock_take_lines l JOIN products p ON p.id = l.product_id "
            "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON u.id = p.unit_id "
            "WHERE l.stock_take_id = ? ORDER BY l.position");
    lines.bind(1, id);
    while (lines.executeStep()) {
        StockTakeLine line;
        line.productId = text(lines, 0);
        line.name = text(lines, 1);
        line.sku = text(lines, 2);
        if (!lines.getColumn(3).isNull()) line.barcode = text(lines, 3);
        line.categoryName = text(lines, 4);
        line.unitName = text(lines, 5);
        line.snapshot = lines.getColumn(6).getDouble();
        if (!lines.getColumn(7).isNull()) line.counted = lines.getColumn(7).getDouble();
        line.costPrice = lines.getColumn(8).getDouble();
        line.movedSinceStart = lines.getColumn(9).getDouble();
        line.movedBeforeCount = lines.getColumn(10).getDouble();
        take.lines.push_back(std::move(line));
    }
    return take;
}

// Whole units are what an adjustment records; a variance off by less than this is rounding
// left by adding and subtracting stored reals.
constexpr double kWholeTolerance = 1e-6;

stock_adjustment::StockAdjustmentModel adjustmentOf(const StockTake& take, const QString& postedBy) {
    auto adjustment = stock_adjustment::StockAdjustmentModel::draft();
    adjustment.createdBy = postedBy.isEmpty() ? QStringLiteral("Admin") : postedBy;
    adjustment.status = stock_adjustment::AdjustmentStatus::completed;
    adjustment.reason = stock_adjustment::AdjustmentReason::stockCount;
    for (const StockTakeLine& line : take.lines) {
        if (!line.isCounted()) continue;
        const double variance = line.variance();
        const double whole = std::round(variance);
        if (std::fabs(variance - whole) > kWholeTolerance) refuse(StockTakeDatasource::Refusal::notWholeUnits);
        if (whole == 0) continue;
        stock_adjustment::StockAdjustmentItemModel item;
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.productId = line.productId;
        item.productName = line.name;
        item.sku = line.sku;
        item.currentStock = line.expected();
        item.costPrice = line.costPrice;
        item.adjustmentQuantity = static_cast<qint64>(whole);
        adjustment.items.append(item);
    }
    return adjustment;
}

}  // namespace

StockTakeDatasource::StockTakeDatasource(std::shared_ptr<DatabaseService> database) : database_(std::move(database)) {}

QFuture<ApiResult<QList<ScopeChoice>>> StockTakeDatasource::scopes() {
    return database_->run([](SQLite::Database& db) {
        return attempt<QList<ScopeChoice>>([&] {
            QList<ScopeChoice> choices;
            SQLite::Statement categories(db, "SELECT id, name FROM categories ORDER BY name COLLATE NOCASE, id");
            while (categories.executeStep())
                choices.append({Scope::category, text(categories, 0), text(categories, 1)});
            SQLite::Statement suppliers(
                db, "SELECT id, company_name FROM suppliers ORDER BY company_name COLLATE NOCASE, id");
            while (suppliers.executeStep()) choices.append({Scope::supplier, text(suppliers, 0), text(suppliers, 1)});
            return choices;
        });
    });
}

QFuture<ApiResult<QString>> StockTakeDatasource::start(ScopeChoice scope, bool blind) {
    return database_->run([scope, blind](SQLite::Database& db) {
        return attempt<QString>([&] {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            SQLite::Transaction transaction(db);
            SQLite::Statement header(db, "INSERT INTO stock_takes (id, scope, scope_id, scope_name, blind, status, "
                                         "started_at) VALUES (?, ?, ?, ?, ?, 'open', ?)");
            header.bind(1, id.toStdString());
            header.bind(2, scopeName(scope.scope).toStdString());
            if (scope.scope == Scope::all) {
                header.bind(3);
                header.bind(4);
            } else {
                header.bind(3, scope.id.toStdString());
                header.bind(4, scope.name.toStdString());
            }
            header.bind(5, blind ? 1 : 0);
            header.bind(6, localTimeNow().toStdString());
            header.exec();
            std::string which = "SELECT id FROM products";
            if (scope.scope == Scope::category) which = "SELECT id FROM products WHERE category_id = ?";
            if (scope.scope == Scope::supplier) which = kSupplierProducts;
            SQLite::Statement lines(db, "INSERT INTO stock_take_lines (stock_take_id, product_id, position, snapshot) "
                                        "SELECT ?, p.id, ROW_NUMBER() OVER (ORDER BY p.name COLLATE NOCASE, p.id), "
                                        "p.current_stock FROM products p WHERE p.id IN (" +
                                            which + ")");
            lines.bind(1, id.toStdString());
            if (scope.scope == Scope::category) lines.bind(2, static_cast<std::int64_t>(scope.id.toLongLong()));
            if (scope.scope == Scope::supplier) lines.bind(2, scope.id.toStdString());
            if (lines.exec() == 0) refuse(StockTakeDatasource::Refusal::nothingToCount);
            transaction.commit();
            if (blind) publishBlindProducts(db);
            return id;
        });
    });
}

QFuture<ApiResult<QList<StockTakeSummary>>> StockTakeDatasource::list() {
    return database_->run([](SQLite::Database& db) {
        return attempt<QList<StockTakeSummary>>([&] {
            SQLite::Statement query(
                db, "SELECT t.id, t.scope, t.scope_id, t.scope_name, t.blind, t.status, t.started_at, "
                    "(SELECT COUNT(*) FROM stock_take_lines l WHERE l.stock_take_id = t.id), "
                    "(SELECT COUNT(*) FROM stock_take_lines l WHERE l.stock_take_id = t.id AND l.counted IS NOT NULL) "
                    "FROM stock_takes t ORDER BY t.status = 'open' DESC, t.started_at DESC, t.rowid DESC");
            QList<StockTakeSummary> takes;
            while (query.executeStep()) {
                StockTakeSummary take;
                take.id = text(query, 0);
                take.scope = {scopeFromName(text(query, 1)), text(query, 2), text(query, 3)};
                take.blind = query.getColumn(4).getInt() != 0;
                take.posted = text(query, 5) == QLatin1String("posted");
                take.startedAt = storedTime(text(query, 6));
                take.lines = query.getColumn(7).getInt();
                take.counted = query.getColumn(8).getInt();
                takes.append(std::move(take));
            }
            publishBlindProducts(db);
            return takes;
        });
    });
}

QFuture<void> StockTakeDatasource::publishBlindCounts() {
    return database_->run([](SQLite::Database& db) {
        try {
            publishBlindProducts(db);
        } catch (const std::exception&) {
            // A file without the counts' tables yet has no blind count either.
        }
    });
}

QFuture<ApiResult<StockTake>> StockTakeDatasource::load(QString id) {
    return database_->run(
        [id](SQLite::Database& db) { return attempt<StockTake>([&] { return readTake(db, id.toStdString()); }); });
}

QFuture<ApiResult<QString>> StockTakeDatasource::addByCode(QString id, QString code, double quantity) {
    return database_->run([id, code, quantity](SQLite::Database& db) {
        return attempt<QString>([&] {
            if (!(quantity > 0) || !std::isfinite(quantity)) refuse(StockTakeDatasource::Refusal::badQuantity);
            const std::string take = id.toStdString();
            requireOpen(db, take);
            SQLite::Statement find(db, "SELECT id FROM products WHERE barcode = ?1 OR sku = ?1 "
                                       "ORDER BY barcode = ?1 DESC LIMIT 1");
            find.bind(1, code.trimmed().toStdString());
            if (!find.executeStep()) refuse(StockTakeDatasource::Refusal::unknownCode);
            const std::string product = find.getColumn(0).getString();
            SQLite::Statement add(db, std::string("UPDATE stock_take_lines SET counted = IFNULL(counted, 0) + ?, "
                                                  "counted_after_move = ") +
                                          kLastMove + " WHERE stock_take_id = ? AND product_id = ?");
            add.bind(1, quantity);
            add.bind(2, take);
            add.bind(3, product);
            if (add.exec() == 0) refuse(StockTakeDatasource::Refusal::notInCount);
            return QString::fromStdString(product);
        });
    });
}

QFuture<ApiResult<bool>> StockTakeDatasource::setCount(QString id, QString productId, std::optional<double> counted) {
    return database_->run([id, productId, counted](SQLite::Database& db) {
        return attempt<bool>([&] {
            if (counted && (!std::isfinite(*counted) || *counted < 0))
                refuse(StockTakeDatasource::Refusal::badQuantity);
            const std::string take = id.toStdString();
            requireOpen(db, take);
            SQLite::Statement set(db, std::string("UPDATE stock_take_lines SET counted = ?, counted_after_move = ") +
                                          (counted ? kLastMove : "NULL") +
                                          " WHERE stock_take_id = ? AND product_id = ?");
            if (counted)
                set.bind(1, *counted);
            else
                set.bind(1);
            set.bind(2, take);
            set.bind(3, productId.toStdString());
            if (set.exec() == 0) refuse(StockTakeDatasource::Refusal::notInCount);
            return true;
        });
    });
}

QFuture<ApiResult<QString>> StockTakeDatasource::post(QString id, QString postedBy, bool allowNegativeStock) {
    return database_->run([id, postedBy, allowNegativeStock](SQLite::Database& db) {
        return attempt<QString>([&] {
            const std::string take = id.toStdString();
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            requireOpen(db, take);
            const StockTake read = readTake(db, take);
            const auto adjustment = adjustmentOf(read, postedBy);
            // Closed first: the adjustment's own stock changes are no movement of the count.
            SQLite::Statement close(db, "UPDATE stock_takes SET status = 'posted', posted_at = ?, adjustment_id = ? "
                                        "WHERE id = ? AND status = 'open'");
            close.bind(1, localTimeNow().toStdString());
            if (adjustment.items.isEmpty())
                close.bind(2);
            else
                close.bind(2, adjustment.id.toStdString());
            close.bind(3, take);
            if (close.exec() != 1) refuse(StockTakeDatasource::Refusal::alreadyPosted);
            if (!adjustment.items.isEmpty())
                stock_adjustment::writeCompletedAdjustment(db, adjustment, allowNegativeStock, till);
            till.commit(transaction);
            if (read.blind) publishBlindProducts(db);
            return adjustment.items.isEmpty() ? QString() : adjustment.id;
        });
    });
}

}  // namespace stock_take
