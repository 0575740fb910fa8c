#include "features/reports/data/datasource/stock_movement_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasource/report_sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace reports {

namespace {

// The ledger holds product ids only: joining the products for their names cost more than
// the rest of the ledger on a long history, and only the shown page needs them. Every line
// table refuses the deletion of a product it names, so no line lacks its product.
const QString kLedger = QStringLiteral(
    "SELECT s.created_at AS movement_date, si.product_id AS product_id, "
    "'sale' AS movement_type, -si.quantity AS quantity, s.id AS reference_id, s.cashier_name AS created_by, "
    "NULL AS reason, s.status AS sale_status FROM sale_items si JOIN sales s ON s.id = si.sale_id "
    "UNION ALL "
    "SELECT se.receipt_date AS movement_date, sei.product_id AS product_id, "
    "'purchase' AS movement_type, sei.quantity AS quantity, se.id AS reference_id, se.received_by AS created_by, "
    "se.note AS reason, NULL AS sale_status FROM stock_entry_items sei JOIN stock_entries se ON "
    "se.id = sei.stock_entry_id "
    "UNION ALL "
    "SELECT sa.created_at AS movement_date, sai.product_id AS product_id, "
    "'adjustment' AS movement_type, sai.adjustment_quantity AS quantity, sa.id AS reference_id, "
    "sa.created_by AS created_by, sa.reason AS reason, NULL AS sale_status FROM stock_adjustment_items sai "
    "JOIN stock_adjustments sa ON sa.id = sai.stock_adjustment_id");

const QString kSums = QStringLiteral(
    "COALESCE(SUM(CASE WHEN movement_type = 'purchase' THEN quantity ELSE 0 END), 0) AS %1, "
    "COALESCE(SUM(CASE WHEN movement_type = 'sale' THEN -quantity ELSE 0 END), 0) AS %2, "
    "COALESCE(SUM(CASE WHEN movement_type = 'adjustment' THEN ABS(quantity) ELSE 0 END), 0) AS %3");

// Movements of the products whose name or code matches.
std::optional<SqlFragment> productSearch(const QString& query) {
    const auto matching =
        ReportQueryHelpers::productSearchWhere(QStringLiteral("p.name"), QStringLiteral("p.sku"), query);
    if (!matching) return std::nullopt;
    return SqlFragment{QStringLiteral("product_id IN (SELECT p.id FROM products p WHERE %1)").arg(matching->sql),
                       matching->args};
}

StockMovementType typeOf(const QString& text) {
    if (text == QStringLiteral("sale")) return StockMovementType::sale;
    if (text == QStringLiteral("purchase")) return StockMovementType::purchase;
    return StockMovementType::adjustment;
}

StockMovementData readLedger(SQLite::Database& db, int page) {
    StockMovementData data;
    const QVariantMap s = ReportSql::queryRow(db, StockMovementLocalDataSource::summaryStatement());
    data.summary.totalInbound = ReportSql::numberOrZero(s, QStringLiteral("total_inbound"));
    data.summary.totalOutbound = ReportSql::numberOrZero(s, QStringLiteral("total_outbound"));
    data.summary.totalAdjustments = ReportSql::numberOrZero(s, QStringLiteral("total_adjustments"));

    for (const QVariantMap& row : ReportSql::queryRows(db, StockMovementLocalDataSource::trendStatement())) {
        StrictRow::requiredText(row, QStringLiteral("day"));
        StrictRow::optionalNumber(row, QStringLiteral("adjustments"));
        data.trend.append(StockMovementTrendPoint{ReportSql::numberOrZero(row, QStringLiteral("inbound")),
                                                  ReportSql::numberOrZero(row, QStringLiteral("outbound"))});
    }

    data.total = ReportSql::integerOrZero(ReportSql::queryRow(db, StockMovementLocalDataSource::countStatement()),
                                          QStringLiteral("total"));
    const SqlFragment rows = StockMovementLocalDataSource::rowsStatement(page);
    for (const QVariantMap& row : ReportSql::queryRows(db, rows.sql, rows.args)) {
        StockMovementRow r;
        r.movementType = typeOf(StrictRow::requiredText(row, QStringLiteral("movement_type")));
        r.movementDate = StrictRow::requiredTime(row, QStringLiteral("movement_date"));
        r.productSku = ReportSql::textOrEmpty(row, QStringLiteral("product_sku"));
        StrictRow::requiredText(row, QStringLiteral("product_name"));
        r.quantity = ReportSql::numberOrZero(row, QStringLiteral("quantity"));
        r.referenceId = StrictRow::requiredText(row, QStringLiteral("reference_id"));
        r.createdBy = ReportSql::textOrEmpty(row, QStringLiteral("created_by"));
        r.reason = StrictRow::optionalText(row, QStringLiteral("reason"));
        data.rows.append(r);
    }
    return data;
}

}  // namespace

StockMovementLocalDataSource::StockMovementLocalDataSource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

SqlFragment StockMovementLocalDataSource::whereClause(const ReportFilterState& filters) {
    std::optional<SqlFragment> status;
    if (const auto saleStatus = filters.extraValue(ReportExtraKeys::saleStatus);
        saleStatus && !saleStatus->trimmed().isEmpty()) {
        status = SqlFragment{QStringLiteral("(movement_type != 'sale' OR sale_status = ?)"), {*saleStatus}};
    }
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("movement_date"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        productSearch(filters.searchQuery),
        status,
    });
}

SqlFragment StockMovementLocalDataSource::materializeStatement(const SqlFragment& where) {
    return {QStringLiteral("CREATE TEMP TABLE stock_movement_scratch AS SELECT * FROM (%1) %2").arg(kLedger, where.sql),
            where.args};
}

QString StockMovementLocalDataSource::dropStatement() {
    return QStringLiteral("DROP TABLE IF EXISTS stock_movement_scratch");
}

QString StockMovementLocalDataSource::summaryStatement() {
    return QStringLiteral("SELECT %1 FROM stock_movement_scratch")
        .arg(kSums.arg(QStringLiteral("total_inbound"), QStringLiteral("total_outbound"),
                       QStringLiteral("total_adjustments")));
}

QString StockMovementLocalDataSource::trendStatement() {
    return QStringLiteral("SELECT strftime('%Y-%m-%d', movement_date) AS day, %1 FROM stock_movement_scratch "
                          "GROUP BY day ORDER BY day ASC")
        .arg(kSums.arg(QStringLiteral("inbound"), QStringLiteral("outbound"), QStringLiteral("adjustments")));
}

QString StockMovementLocalDataSource::countStatement() {
    return QStringLiteral("SELECT COUNT(*) AS total FROM stock_movement_scratch");
}

SqlFragment StockMovementLocalDataSource::rowsStatement(int page) {
    // The page first, then the names of its products; equal times keep the ledger's order.
    return {QStringLiteral("SELECT m.movement_date AS movement_date, m.product_id AS product_id, p.sku AS product_sku, "
                           "p.name AS product_name, m.movement_type AS movement_type, m.quantity AS quantity, "
                           "m.reference_id AS reference_id, m.created_by AS created_by, m.reason AS reason, "
                           "m.sale_status AS sale_status FROM (SELECT rowid AS at, * FROM stock_movement_scratch "
                           "ORDER BY movement_date DESC, at LIMIT ? OFFSET ?) m JOIN products p ON p.id = m.product_id "
                           "ORDER BY m.movement_date DESC, m.at"),
            ReportSql::pageArgs(SqlFragment{}, page)};
}

QFuture<StockMovementData> StockMovementLocalDataSource::fetch(ReportFilterState filters, int page) {
    const SqlFragment where = whereClause(filters);
    return database_->run([where, page](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        ReportSql::execute(db, dropStatement());
        const SqlFragment materialize = materializeStatement(where);
        ReportSql::execute(db, materialize.sql, materialize.args);
        StockMovementData data;
        try {
            data = readLedger(db, page);
        } catch (...) {
            ReportSql::execute(db, dropStatement());
            throw;  // the transaction rolls back as it goes
        }
        ReportSql::execute(db, dropStatement());
        transaction.commit();
        return data;
    });
}

}  // namespace reports
