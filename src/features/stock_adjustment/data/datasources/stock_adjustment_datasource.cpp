#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"

#include "core/database/database_service.h"
#include "core/format/negative_stock.h"
#include "core/format/number_input.h"
#include "core/logger/debug_logger.h"
#include "core/state/effective_settings.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "core/utils/json_row.h"
#include "core/utils/stored_numbers.h"

#include <QCoro/QCoroFuture>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace stock_adjustment {

namespace {

// Quantities beyond what the editor accepts would overflow the header's totals.
void requireQuantitiesInRange(const StockAdjustmentModel& adjustment) {
    constexpr auto limit = static_cast<qint64>(NumberInput::kLimit);
    for (const auto& item : adjustment.items)
        if (item.adjustmentQuantity <= -limit || item.adjustmentQuantity >= limit)
            throw std::invalid_argument("An adjustment quantity is out of range.");
}

// Checked before the first row is written.
void requireStockStaysPositive(SQLite::Database& db, const QList<StockAdjustmentItemModel>& items) {
    std::map<std::string, double> changes;
    for (const auto& item : items)
        changes[item.productId.toStdString()] += static_cast<double>(item.adjustmentQuantity);
    NegativeStock::require(db, changes);
}

// A stored draft is edited in place: its row and lines go, the new ones take its id. A
// completed adjustment with the id stays and the insert after this fails on it.
void dropStoredDraft(SQLite::Database& db, const QString& id) {
    const std::string key = id.toStdString();
    SQLite::Statement lines(db, "DELETE FROM stock_adjustment_items WHERE stock_adjustment_id = ? AND EXISTS "
                                "(SELECT 1 FROM stock_adjustments WHERE id = ? AND status = 'draft')");
    lines.bind(1, key);
    lines.bind(2, key);
    lines.exec();
    SQLite::Statement header(db, "DELETE FROM stock_adjustments WHERE id = ? AND status = 'draft'");
    header.bind(1, key);
    header.exec();
}

void addAdjustment(SQLite::Database& db, const StockAdjustmentModel& adjustment, bool allowNegativeStock) {
    requireQuantitiesInRange(adjustment);
    if (!allowNegativeStock) requireStockStaysPositive(db, adjustment.items);
    dropStoredDraft(db, adjustment.id);
    JsonRow::insert(db, "stock_adjustments", adjustment.toMap());
}

std::optional<QString> optionalText(SQLite::Statement& row, const char* column) {
    const SQLite::Column value = row.getColumn(column);
    if (value.isNull()) return std::nullopt;
    return QString::fromStdString(value.getString());
}

std::optional<StockAdjustmentModel> readStoredDraft(SQLite::Database& db, const QString& id) {
    SQLite::Statement header(
        db, "SELECT id, created_by, reason, created_at FROM stock_adjustments WHERE id = ? AND status = 'draft'");
    header.bind(1, id.toStdString());
    if (!header.executeStep()) return std::nullopt;
    StockAdjustmentModel draft;
    draft.id = id;
    draft.createdBy = optionalText(header, "created_by").value_or(QStringLiteral("Admin"));
    if (const auto reason = optionalText(header, "reason")) draft.reason = reasonFromName(*reason);
    if (const auto created = optionalText(header, "created_at")) {
        QDateTime time = QDateTime::fromString(created->left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!time.isValid()) time = QDateTime::fromString(created->left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (time.isValid()) draft.createdAt = time;
    }
    SQLite::Statement lines(
        db, "SELECT i.id, i.product_id, i.adjustment_quantity, p.name, p.sku, p.barcode, p.current_stock, p.min_stock, "
            "p.cost_price, c.name AS category_name, u.name AS unit_name "
            "FROM stock_adjustment_items i JOIN products p ON p.id = i.product_id "
            "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON u.id = p.unit_id "
            "WHERE i.stock_adjustment_id = ? ORDER BY i.rowid");
    lines.bind(1, id.toStdString());
    while (lines.executeStep()) {
        StockAdjustmentItemModel line;
        line.id = QString::fromStdString(lines.getColumn("id").getString());
        line.productId = QString::fromStdString(lines.getColumn("product_id").getString());
        line.productName = QString::fromStdString(lines.getColumn("name").getString());
        line.sku = optionalText(lines, "sku").value_or(QString());
        line.barcode = optionalText(lines, "barcode");
        line.categoryName = optionalText(lines, "category_name");
        line.unitName = optionalText(lines, "unit_name");
        line.currentStock = lines.getColumn("current_stock").getDouble();
        line.minStock = lines.getColumn("min_stock").getDouble();
        line.costPrice = lines.getColumn("cost_price").getDouble();
        line.adjustmentQuantity = static_cast<qint64>(lines.getColumn("adjustment_quantity").getDouble());
        draft.items.append(std::move(line));
    }
    return draft;
}

void addAdjustmentOneItem(SQLite::Database& db, const QString& adjustmentId, const StockAdjustmentItemModel& item) {
    JsonRow::insert(db, "stock_adjustment_items", item.toMap(adjustmentId));
}

void updateProduct(SQLite::Database& db, qint64 quantity, const QString& productId) {
    SQLite::Statement update(
        db, "UPDATE products SET current_stock = current_stock + ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?");
    update.bind(1, static_cast<std::int64_t>(quantity));
    update.bind(2, productId.toStdString());
    update.exec();
}

void addAdjustmentItems(SQLite::Database& db, const QString& adjustmentId,
                        const QList<StockAdjustmentItemModel>& items) {
    const QString prefix = QStringLiteral("  item ");
    for (const auto& item : items) {
        DebugLogger::logAndWait(prefix + item.productId + QStringLiteral(": inserting row"));
        addAdjustmentOneItem(db, adjustmentId, item);
        DebugLogger::logAndWait(prefix + item.productId + QStringLiteral(": updating product stock"));
        updateProduct(db, item.adjustmentQuantity, item.productId);
        DebugLogger::logAndWait(prefix + item.productId + QStringLiteral(": done"));
    }
}

}  // namespace

void writeCompletedAdjustment(SQLite::Database& db, const StockAdjustmentModel& adjustment, bool allowNegativeStock,
                              till_sync::TillWrite& till) {
    DebugLogger::logAndWait(QStringLiteral("insertStockAdjustment: txn started, inserting header"));
    addAdjustment(db, adjustment, allowNegativeStock);
    const std::string id = adjustment.id.toStdString();
    SQLite::Statement stamp(db, "UPDATE stock_adjustments SET number = ?, till_id = ? WHERE id = ?");
    stamp.bind(1, till.number(till_sync::Series::Adjustment));
    stamp.bind(2, till.tillId());
    stamp.bind(3, id);
    stamp.exec();
    DebugLogger::logAndWait(QStringLiteral("insertStockAdjustment: header inserted, inserting items"));
    addAdjustmentItems(db, adjustment.id, adjustment.items);
    DebugLogger::logAndWait(QStringLiteral("insertStockAdjustment: all items inserted, txn closing"));
    nlohmann::ordered_json state;
    state["adjustment"] = till_sync::RowState::one(db, "stock_adjustments", "id", id);
    state["items"] = till_sync::RowState::many(db, "stock_adjustment_items", "stock_adjustment_id", id);
    till.append("adjustment", "upsert", id, std::move(state));
}

QCoro::Task<ApiResult<std::optional<StockAdjustmentModel>>> StockAdjustmentDatasource::readDraft(QString id) {
    auto database = database_;
    std::optional<StockAdjustmentModel> draft;
    QString failure;
    try {
        auto work = database->run([id](SQLite::Database& db) { return readStoredDraft(db, id); });
        draft = co_await work;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) co_return Failure{ApiErrorModel(failure)};
    co_return Success<std::optional<StockAdjustmentModel>>{std::move(draft)};
}

QCoro::Task<ApiResult<bool>> StockAdjustmentDatasource::saveDraft(StockAdjustmentModel adjustment) {
    auto database = database_;
    adjustment.status = AdjustmentStatus::draft;
    QString failure;
    try {
        auto work = database->run([adjustment](SQLite::Database& db) {
            requireQuantitiesInRange(adjustment);
            SQLite::Transaction transaction(db);
            dropStoredDraft(db, adjustment.id);
            JsonRow::insert(db, "stock_adjustments", adjustment.toMap());
            for (const auto& item : adjustment.items) addAdjustmentOneItem(db, adjustment.id, item);
            transaction.commit();
        });
        co_await work;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) co_return Failure{ApiErrorModel(failure)};
    co_return Success<bool>{true};
}

StockAdjustmentDatasource::StockAdjustmentDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

QCoro::Task<ApiResult<bool>> StockAdjustmentDatasource::insertStockAdjustment(StockAdjustmentModel adjustment) {
    auto database = database_;
    auto started = DebugLogger::logAwaited(QStringLiteral("insertStockAdjustment: START, itemCount=") +
                                           QString::number(adjustment.items.size()));
    co_await started;
    std::optional<ApiErrorModel> error;
    const bool allowNegativeStock = EffectiveSettings::current().allowNegativeStock;
    try {
        auto work = database->run([adjustment, allowNegativeStock](SQLite::Database& db) {
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            writeCompletedAdjustment(db, adjustment, allowNegativeStock, till);
            till.commit(transaction);
        });
        co_await work;
    } catch (const NegativeStock::Refused& refused) {
        error = NegativeStock::failureOf(refused);
    } catch (const std::exception& e) {
        error = ApiErrorModel(QString::fromUtf8(e.what()));
    }
    if (error) {
        auto logged = DebugLogger::logAwaited(QStringLiteral("insertStockAdjustment: EXCEPTION: ") + error->message);
        co_await logged;
        co_return Failure{*error};
    }
    auto committed = DebugLogger::logAwaited(QStringLiteral("insertStockAdjustment: txn committed, SUCCESS"));
    co_await committed;
    co_return Success<bool>{true};
}

}  // namespace stock_adjustment
