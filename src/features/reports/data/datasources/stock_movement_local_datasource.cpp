#include "features/reports/data/datasources/stock_movement_local_datasource.h"

#include "core/database/database_service.h"
#include "core/database/raw_rows.h"
#include "core/database/stop_when_set.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/report_sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace reports {

namespace {

// The ledger holds product ids only: joining the products for their names cost more than
// the rest of the ledger on a long history, and only the shown page needs them. Every line
// table refuses the deletion of a product it names, so no line lacks its product. arm and
// seq (the line's rowid) order movements of equal time.
// The sale lines with their sale's time and status.
const QString kSaleArm = QStringLiteral(
    "SELECT s.created_at AS movement_date, si.product_id AS product_id, 'sale' AS movement_type, "
    "-si.quantity AS quantity, s.id AS reference_id, s.cashier_name AS created_by, NULL AS reason, "
    "s.status AS sale_status, 0 AS arm, si.rowid AS seq FROM sale_items si JOIN sales s ON s.id = si.sale_id");
const QString kPurchaseArm = QStringLiteral(
    "SELECT se.receipt_date AS movement_date, sei.product_id AS product_id, "
    "'purchase' AS movement_type, sei.quantity AS quantity, se.id AS reference_id, se.received_by AS created_by, "
    "se.note AS reason, NULL AS sale_status, 1 AS arm, sei.rowid AS seq FROM stock_entry_items sei "
    "JOIN stock_entries se ON se.id = sei.stock_entry_id");
// A draft adjustment has not moved stock: only completed ones are movements.
const QString kAdjustmentArm =
    QStringLiteral("SELECT sa.created_at AS movement_date, sai.product_id AS product_id, "
                   "'adjustment' AS movement_type, sai.adjustment_quantity AS quantity, sa.id AS reference_id, "
                   "sa.created_by AS created_by, sa.reason AS reason, NULL AS sale_status, 2 AS arm, sai.rowid AS seq "
                   "FROM stock_adjustment_items sai JOIN stock_adjustments sa ON sa.id = sai.stock_adjustment_id "
                   "WHERE sa.status = 'completed'");

const QString kSums =
    QStringLiteral("COALESCE(SUM(CASE WHEN movement_type = 'purchase' THEN quantity ELSE 0 END), 0) AS %1, "
                   "COALESCE(SUM(CASE WHEN movement_type = 'sale' THEN -quantity ELSE 0 END), 0) AS %2, "
                   "COALESCE(SUM(CASE WHEN movement_type = 'adjustment' THEN ABS(quantity) ELSE 0 END), 0) AS %3");

enum class Side { matching, leftOut };

// A search read product by product names the table of the lines it reads as this; each
// kind of movement puts its own in its place.
const QString kLines = QStringLiteral("{lines}");

struct Arm {
    const QString& sql;
    const char* lines;
};

// The ledger's kinds; `where` as each kind reads it.
QList<SqlFragment> eachArm(const SqlFragment& where, QString (*make)(const QString& arm, const QString& where)) {
    QList<SqlFragment> arms;
    for (const Arm& arm : {Arm{kSaleArm, "sale_items"}, Arm{kPurchaseArm, "stock_entry_items"},
                           Arm{kAdjustmentArm, "stock_adjustment_items"}}) {
        QString own = where.sql;
        own.replace(kLines, QLatin1String(arm.lines));
        arms.append({make(arm.sql, own), where.args});
    }
    return arms;
}

// The products a search matches, found once per fetch: every arm of the ledger and every
// part of the figures tests its lines against them, and matching a product's texts costs
// far more than a lookup here.
const QString kMatches = QStringLiteral("stock_movement_matches");

// Movements of the products whose name or code matches.
// byTime: when most products match, reading the movements newest first and testing each
// beats visiting every matching product's lines through the product index, which SQLite
// would otherwise choose ("+" keeps it from that index). fromMatches: the matching products
// are those of the fetch's table rather than found again.
std::optional<SqlFragment> productSearch(const QString& query, bool indexed, bool byTime = false,
                                         bool fromMatches = false) {
    auto matching = ReportQueryHelpers::productTextSearch(query, indexed);
    if (!matching) return std::nullopt;
    const SqlFragment inner =
        fromMatches
            ? SqlFragment{QStringLiteral("SELECT id FROM %1").arg(kMatches), {}}
            : SqlFragment{QStringLiteral("SELECT p.id FROM products p WHERE %1").arg(matching->sql), matching->args};
    const QString& products = inner.sql;
    if (byTime) return SqlFragment{QStringLiteral("+product_id IN (%1)").arg(products), inner.args};
    // The lines' row numbers first, then the lines in that order: each page of the table is
    // read once, where in the product index's order nearly every line cost a page of its own.
    return SqlFragment{QStringLiteral("seq IN (SELECT rowid FROM %1 WHERE product_id IN (%2))").arg(kLines, products),
                       inner.args};
}

std::optional<QString> saleStatus(const ReportFilterState& filters) {
    const auto status = filters.extraValue(ReportExtraKeys::saleStatus);
    if (!status || status->trimmed().isEmpty()) return std::nullopt;
    return status;
}

std::optional<SqlFragment> statusWhere(const ReportFilterState& filters) {
    const auto status = saleStatus(filters);
    if (!status) return std::nullopt;
    return SqlFragment{QStringLiteral("(movement_type != 'sale' OR sale_status = ?)"), {*status}};
}

SqlFragment dateWhere(const QString& from, const QString& fromOp, const QString& to, const QString& toOp) {
    return {QStringLiteral("movement_date %1 ? AND movement_date %2 ?").arg(fromOp, toOp), {from, to}};
}

// The ledger's movements matching `where`, each kind filtered on its own: SQLite leaves a
// condition holding a subquery (the search) outside a compound, which would read every
// movement of the range.
SqlFragment filteredLedger(const SqlFragment& where) {
    return ReportQueryHelpers::unionAll(eachArm(where, [](const QString& arm, const QString& own) {
        return QStringLiteral("SELECT * FROM (%1) %2").arg(arm, own);
    }));
}

// The live figures of the ledger's movements matching `where`, grouped by day.
SqlFragment liveDays(const SqlFragment& where) {
    const SqlFragment ledger = filteredLedger(where);
    return {QStringLiteral("SELECT strftime('%Y-%m-%d', movement_date) AS day, %1, COUNT(*) AS lines FROM (%2) "
                           "GROUP BY day")
                .arg(kSums.arg(QStringLiteral("inbound"), QStringLiteral("outbound"), QStringLiteral("adjustments")),
                     ledger.sql),
            ledger.args};
}

// The whole days' rows of the totals kept per day (sales by status, stock by kind).
SqlFragment keptDayTotals(const ReportFilterState& filters, const ReportQueryHelpers::WholeDays& whole) {
    SqlFragment sales{
        QStringLiteral("SELECT k.day AS day, 0 AS inbound, k.units AS outbound, 0 AS adjustments, k.lines AS lines "
                       "FROM sales_day_totals k WHERE k.day >= ? AND k.day < ? AND k.lines > 0"),
        {whole.first, whole.end}};
    if (const auto status = saleStatus(filters)) {
        sales.sql += QStringLiteral(" AND k.status = ?");
        sales.args << *status;
    }
    const SqlFragment stock{
        QStringLiteral("SELECT k.day AS day, CASE WHEN k.kind = 'purchase' THEN k.quantity ELSE 0 END AS inbound, "
                       "0 AS outbound, CASE WHEN k.kind = 'adjustment' THEN k.quantity ELSE 0 END AS adjustments, "
                       "k.lines AS lines FROM stock_day_totals k WHERE k.day >= ? AND k.day < ?"),
        {whole.first, whole.end}};
    return ReportQueryHelpers::unionAll({sales, stock});
}

// Per day without a search: inbound, outbound, adjustments and lines. The whole days
// between the first and the last day of the range come from the totals kept per day; the
// first and last days from the ledger.
SqlFragment keptDays(const ReportFilterState& filters, const ReportQueryHelpers::WholeDays& whole) {
    const QString start = filters.dateRange.startIso();
    const QString end = filters.dateRange.endIso();
    const SqlFragment days = ReportQueryHelpers::unionAll({
        keptDayTotals(filters, whole),
        liveDays(ReportQueryHelpers::combine(
            {dateWhere(start, QStringLiteral(">="), whole.first, QStringLiteral("<")), statusWhere(filters)})),
        liveDays(ReportQueryHelpers::combine(
            {dateWhere(whole.end, QStringLiteral(">="), end, QStringLiteral("<=")), statusWhere(filters)})),
    });
    return {QStringLiteral("SELECT day, SUM(inbound) AS inbound, SUM(outbound) AS outbound, SUM(adjustments) AS "
                           "adjustments, SUM(lines) AS lines FROM (%1) GROUP BY day HAVING SUM(lines) > 0 "
                           "ORDER BY day ASC")
                .arg(days.sql),
            days.args};
}

// Per day, not summed: the whole days from the movements kept per product and day (of
// the products the search matches, or the totals kept per day less those of the products
// it leaves out), the first and last days from the ledger. A row per product and day, summed
// by day by the reader: SQLite's sort for a GROUP BY cost more than the reading.
SqlFragment keptMovementDays(const ReportFilterState& filters, const ReportQueryHelpers::WholeDays& whole, Side side) {
    const QString start = filters.dateRange.startIso();
    const QString end = filters.dateRange.endIso();
    const auto search = productSearch(filters.searchQuery, true, true, true);
    QList<SqlFragment> parts{
        liveDays(ReportQueryHelpers::combine(
            {dateWhere(start, QStringLiteral(">="), whole.first, QStringLiteral("<")), statusWhere(filters), search})),
        liveDays(ReportQueryHelpers::combine(
            {dateWhere(whole.end, QStringLiteral(">="), end, QStringLiteral("<=")), statusWhere(filters), search})),
    };
    const QString products =
        side == Side::matching
            ? QStringLiteral("SELECT id FROM %1").arg(kMatches)
            : QStringLiteral("SELECT q.id FROM products q WHERE q.id NOT IN (SELECT id FROM %1)").arg(kMatches);
    const QString sign = side == Side::matching ? QString() : QStringLiteral("-");
    SqlFragment moved{QStringLiteral("SELECT k.day AS day, %1CASE WHEN k.kind = 'purchase' THEN k.quantity ELSE 0 END "
                                     "AS inbound, %1CASE WHEN k.kind = 'sale' THEN k.quantity ELSE 0 END AS outbound, "
                                     "%1CASE WHEN k.kind = 'adjustment' THEN k.quantity ELSE 0 END AS adjustments, "
                                     "%1k.lines AS lines FROM product_day_movements k WHERE k.product_id IN (%2) "
                                     "AND k.day >= ? AND k.day < ?")
                          .arg(sign, products),
                      {whole.first, whole.end}};
    if (const auto status = saleStatus(filters)) {
        moved.sql += QStringLiteral(" AND (k.kind != 'sale' OR k.status = ?)");
        moved.args << *status;
    }
    parts << moved;
    if (side == Side::leftOut) parts << keptDayTotals(filters, whole);
    return ReportQueryHelpers::unionAll(parts);
}

// The first `count` movements of each kind in the page's order: the page of the whole
// ledger is among them.
SqlFragment materializeFirst(const SqlFragment& where, int count) {
    QList<SqlFragment> arms = eachArm(where, [](const QString& arm, const QString& own) {
        return QStringLiteral("SELECT * FROM (SELECT * FROM (%1) %2 ORDER BY movement_date DESC, seq LIMIT ?)")
            .arg(arm, own);
    });
    for (SqlFragment& arm : arms) arm.args.append(QVariant::fromValue<qint64>(count));
    const SqlFragment all = ReportQueryHelpers::unionAll(arms);
    return {QStringLiteral("CREATE TEMP TABLE stock_movement_scratch AS ") + all.sql, all.args};
}

StockMovementType typeOf(const QString& text) {
    if (text == QStringLiteral("sale")) return StockMovementType::sale;
    if (text == QStringLiteral("purchase")) return StockMovementType::purchase;
    return StockMovementType::adjustment;
}

void readScratchFigures(SQLite::Database& db, StockMovementData& data) {
    const QVariantMap s = ReportSql::queryRow(db, StockMovementLocalDatasource::summaryStatement());
    data.summary.totalInbound = ReportSql::numberOrZero(s, QStringLiteral("total_inbound"));
    data.summary.totalOutbound = ReportSql::numberOrZero(s, QStringLiteral("total_outbound"));
    data.summary.totalAdjustments = ReportSql::numberOrZero(s, QStringLiteral("total_adjustments"));

    ReportSql::forEachRow(db, StockMovementLocalDatasource::trendStatement(), {}, [&](const SqlRow::Columns& row) {
        StrictRow::requiredText(row, QStringLiteral("day"));
        StrictRow::optionalNumber(row, QStringLiteral("adjustments"));
        data.trend.append(StockMovementTrendPoint{ReportSql::numberOrZero(row, QStringLiteral("inbound")),
                                                  ReportSql::numberOrZero(row, QStringLiteral("outbound"))});
    });

    data.total = ReportSql::integerOrZero(ReportSql::queryRow(db, StockMovementLocalDatasource::countStatement()),
                                          QStringLiteral("total"));
}

// A day's key ("2026-12-17") as the number 20261217, which orders as the text does; none for
// any other text.
std::optional<std::int32_t> dayNumber(std::string_view key) {
    if (key.size() != 10 || key[4] != '-' || key[7] != '-') return std::nullopt;
    std::int32_t number = 0;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (key[i] < '0' || key[i] > '9') return std::nullopt;
        number = number * 10 + (key[i] - '0');
    }
    return number;
}

// The summary and the count are the sums of the days. A day may come in many rows (one a
// product and day from the kept movements): they are summed here, and a day whose
// movements the search all leaves out (no lines) is not shown.
void readDayFigures(SQLite::Database& db, const SqlFragment& days, StockMovementData& data) {
    struct Day {
        double inbound = 0;
        double outbound = 0;
        double adjustments = 0;
        std::int64_t lines = 0;
    };
    // Hundreds of thousands of rows over a few hundred days: found by number, not by text.
    std::unordered_map<std::int32_t, Day> byNumber;
    byNumber.reserve(1024);
    std::map<std::string, Day, std::less<>> byDay;
    // Read through the C API: a row per product and day, hundreds of thousands of them.
    const QByteArray sql = days.sql.toUtf8();
    RawRows rows(db, sql.constData(), {"day", "inbound", "outbound", "adjustments", "lines"}, "stock movement days");
    rows.bind(days.args);
    const auto number = [&rows](int column) { return rows.isNull(column) ? 0.0 : rows.number(column); };
    std::int32_t lastNumber = -1;
    Day* last = nullptr;
    while (rows.next()) {
        const std::string_view key = rows.utf8(0);
        Day* day = nullptr;
        if (const auto numbered = dayNumber(key)) {
            // A product's kinds of one day come one after another.
            if (*numbered != lastNumber) {
                lastNumber = *numbered;
                last = &byNumber[lastNumber];
            }
            day = last;
        } else {
            auto at = byDay.find(key);
            if (at == byDay.end()) at = byDay.emplace(std::string(key), Day{}).first;
            day = &at->second;
        }
        day->inbound += number(1);
        day->outbound += number(2);
        day->adjustments += number(3);
        day->lines += static_cast<std::int64_t>(number(4));
    }
    for (const auto& [numbered, day] : byNumber) {
        char key[40];
        std::snprintf(key, sizeof key, "%04d-%02d-%02d", numbered / 10000, numbered / 100 % 100, numbered % 100);
        byDay.emplace(key, day);
    }
    for (const auto& [key, day] : byDay) {
        if (day.lines <= 0) continue;
        data.trend.append(StockMovementTrendPoint{day.inbound, day.outbound});
        data.summary.totalInbound += day.inbound;
        data.summary.totalOutbound += day.outbound;
        data.summary.totalAdjustments += day.adjustments;
        data.total += day.lines;
    }
}

StockMovementRow movementRow(const SqlRow::Columns& row) {
    StockMovementRow r;
    r.movementType = typeOf(StrictRow::requiredText(row, QStringLiteral("movement_type")));
    r.movementDate = StrictRow::requiredTime(row, QStringLiteral("movement_date"));
    r.productSku = ReportSql::textOrEmpty(row, QStringLiteral("product_sku"));
    StrictRow::requiredText(row, QStringLiteral("product_name"));
    r.quantity = ReportSql::numberOrZero(row, QStringLiteral("quantity"));
    r.referenceId = StrictRow::requiredText(row, QStringLiteral("reference_id"));
    r.createdBy = ReportSql::textOrEmpty(row, QStringLiteral("created_by"));
    r.reason = StrictRow::optionalText(row, QStringLiteral("reason"));
    return r;
}

void readPage(SQLite::Database& db, int page, StockMovementData& data) {
    const SqlFragment rows = StockMovementLocalDatasource::rowsStatement(page);
    ReportSql::forEachRow(db, rows.sql, rows.args,
                          [&](const SqlRow::Columns& row) { data.rows.append(movementRow(row)); });
}

}  // namespace

StockMovementLocalDatasource::StockMovementLocalDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)), matchCache_(std::make_shared<MatchCache>()) {}

StockMovementLocalDatasource::~StockMovementLocalDatasource() {
    // A page may have left its search's matching products for figures that never came.
    if (!database_) return;
    database_->run([cache = matchCache_](SQLite::Database& db) {
        if (cache->query.isEmpty()) return;
        *cache = {};
        try {
            ReportSql::execute(db, dropMatchesStatement());
        } catch (const std::exception&) {
            // a closed or replaced connection holds no such table
        }
    });
}

SqlFragment StockMovementLocalDatasource::whereClause(const ReportFilterState& filters, bool indexed, bool byTime,
                                                      bool fromMatches) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("movement_date"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        productSearch(filters.searchQuery, indexed, byTime, fromMatches),
        statusWhere(filters),
    });
}

QList<SqlFragment> StockMovementLocalDatasource::matchesStatements(const ReportFilterState& filters) {
    const auto matching = ReportQueryHelpers::productTextSearch(filters.searchQuery, true);
    if (!matching) return {};
    return {{QStringLiteral("CREATE TEMP TABLE %1 (id TEXT PRIMARY KEY) WITHOUT ROWID").arg(kMatches), {}},
            {QStringLiteral("INSERT INTO %1 SELECT p.id FROM products p WHERE %2").arg(kMatches, matching->sql),
             matching->args}};
}

QString StockMovementLocalDatasource::dropMatchesStatement() {
    return QStringLiteral("DROP TABLE IF EXISTS %1").arg(kMatches);
}

std::optional<SqlFragment> StockMovementLocalDatasource::shareStatement(const ReportFilterState& filters) {
    const auto matching = ReportQueryHelpers::productTextSearch(filters.searchQuery, true);
    const auto whole = ReportQueryHelpers::wholeDays(filters.dateRange.startIso(), filters.dateRange.endIso());
    if (!matching || !whole) return std::nullopt;
    // A search few products match (or whose products have few movements: some 20,000, a
    // tenth of a second) reads all their movements at once. Otherwise the page is read by
    // time, and the figures from the movements kept per product and day of the side of the
    // search with fewer products: those it matches, or the totals kept per day less those
    // it leaves out. (Reading the lines of either side instead, by product or by time, was
    // slower than the kept movements on every range and search measured.)
    return SqlFragment{
        QStringLiteral("SELECT CASE WHEN m.matching * 16 <= m.total THEN 0 "
                       "WHEN m.matching * 2 <= m.total THEN "
                       "CASE WHEN 1.0 * m.matching * r.all_lines / MAX(m.total, 1) <= 20000 THEN 0 ELSE 1 END "
                       "ELSE 2 END AS plan FROM (SELECT (SELECT COUNT(*) FROM %1) AS matching, "
                       "(SELECT COUNT(*) FROM products) AS total) m, "
                       "(SELECT (SELECT TOTAL(lines) FROM sales_day_totals) + (SELECT TOTAL(lines) FROM "
                       "stock_day_totals) AS all_lines) r")
            .arg(kMatches),
        QVariantList{}};
}

StockMovementLocalDatasource::Plan StockMovementLocalDatasource::plan(const ReportFilterState& filters, int page,
                                                                      bool fromKeptDays, SearchPlan search) {
    const auto whole = ReportQueryHelpers::wholeDays(filters.dateRange.startIso(), filters.dateRange.endIso());
    // A search that keeps few products reads all their movements; so does a range without
    // a whole day, which is short.
    const bool searching = !filters.searchQuery.trimmed().isEmpty();
    if (!fromKeptDays || (searching && search == SearchPlan::matchingProducts) || !whole)
        return {materializeStatement(whereClause(filters, fromKeptDays, false, fromKeptDays)), std::nullopt};
    SqlFragment first = materializeFirst(whereClause(filters, true, true, true), page * ReportSql::kPageSize);
    if (searching)
        return {std::move(first),
                keptMovementDays(filters, *whole, search == SearchPlan::keptMatching ? Side::matching : Side::leftOut)};
    return {std::move(first), keptDays(filters, *whole)};
}

SqlFragment StockMovementLocalDatasource::materializeStatement(const SqlFragment& where) {
    const SqlFragment ledger = filteredLedger(where);
    return {QStringLiteral("CREATE TEMP TABLE stock_movement_scratch AS ") + ledger.sql, ledger.args};
}

QString StockMovementLocalDatasource::dropStatement() {
    return QStringLiteral("DROP TABLE IF EXISTS stock_movement_scratch");
}

QString StockMovementLocalDatasource::summaryStatement() {
    return QStringLiteral("SELECT %1 FROM stock_movement_scratch")
        .arg(kSums.arg(QStringLiteral("total_inbound"), QStringLiteral("total_outbound"),
                       QStringLiteral("total_adjustments")));
}

QString StockMovementLocalDatasource::trendStatement() {
    return QStringLiteral("SELECT strftime('%Y-%m-%d', movement_date) AS day, %1 FROM stock_movement_scratch "
                          "GROUP BY day ORDER BY day ASC")
        .arg(kSums.arg(QStringLiteral("inbound"), QStringLiteral("outbound"), QStringLiteral("adjustments")));
}

QString StockMovementLocalDatasource::countStatement() {
    return QStringLiteral("SELECT COUNT(*) AS total FROM stock_movement_scratch");
}

SqlFragment StockMovementLocalDatasource::rowsStatement(int page) {
    // The page first, then the names of its products; equal times in the ledger's order.
    return {QStringLiteral("SELECT m.movement_date AS movement_date, m.product_id AS product_id, p.sku AS product_sku, "
                           "p.name AS product_name, m.movement_type AS movement_type, m.quantity AS quantity, "
                           "m.reference_id AS reference_id, m.created_by AS created_by, m.reason AS reason, "
                           "m.sale_status AS sale_status FROM (SELECT * FROM stock_movement_scratch "
                           "ORDER BY movement_date DESC, arm, seq LIMIT ? OFFSET ?) m JOIN products p ON p.id = "
                           "m.product_id ORDER BY m.movement_date DESC, m.arm, m.seq"),
            ReportSql::pageArgs(SqlFragment{}, page)};
}

namespace {

enum class Part { everything, pageFirst, figures };

// Where the connection stood when a page left its search's matching products for the figures
// that follow it: which connection, and what it and other programs had written.
StockMovementLocalDatasource::MatchCache::Standing standing(const DatabaseService& service, SQLite::Database& db) {
    return {service.connectionSerial(), static_cast<std::int64_t>(sqlite3_total_changes64(db.getHandle())),
            db.execAndGet("PRAGMA data_version").getInt()};
}

bool matchesTableExists(SQLite::Database& db) {
    return db.execAndGet(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = '%1'")
                             .arg(kMatches)
                             .toStdString())
               .getInt() > 0;
}

StockMovementData readLedger(SQLite::Database& db, const DatabaseService& service,
                             const StockMovementLocalDatasource::Statements& plans, const QString& query,
                             std::optional<StockMovementLocalDatasource::SearchPlan> search, int page, Part part,
                             const std::atomic<bool>* stop, StockMovementLocalDatasource::MatchCache& cache) {
    using D = StockMovementLocalDatasource;
    const auto dropAll = [&db, &cache] {
        ReportSql::execute(db, D::dropStatement());
        ReportSql::execute(db, D::dropMatchesStatement());
        cache = {};
    };
    // The figures that follow a page read the products its search matched, unless anything
    // was written since (the products' names, or a product added).
    const bool reuse = part == Part::figures && !plans.matches().isEmpty() && cache.query == query &&
                       cache.standing == standing(service, db) && matchesTableExists(db);
    SQLite::Transaction transaction(db);
    if (reuse)
        ReportSql::execute(db, D::dropStatement());
    else
        dropAll();
    StockMovementData data;
    try {
        // Figures replaced while they waited for the worker are not started at all.
        if (stop && stop->load()) throw std::runtime_error("The figures were replaced by a newer search.");
        const StopWhenSet stopping(db.getHandle(), stop);
        if (!reuse)
            for (const SqlFragment& statement : plans.matches()) ReportSql::execute(db, statement.sql, statement.args);
        std::int64_t chosen = search ? static_cast<std::int64_t>(*search) : 0;
        if (!search && plans.share())
            chosen = ReportSql::integerOrZero(ReportSql::queryRow(db, plans.share()->sql, plans.share()->args),
                                              QStringLiteral("plan"));
        const D::Plan& statements = plans.plan(static_cast<D::SearchPlan>(std::clamp<std::int64_t>(chosen, 0, 2)));
        // Only a search whose page is read by time reads its figures after it.
        const bool figuresLater = part == Part::pageFirst && plans.searching() && statements.days;
        if (part != Part::figures || !statements.days)
            ReportSql::execute(db, statements.materialize.sql, statements.materialize.args);
        if (figuresLater)
            data.figuresPending = true;
        else if (statements.days)
            readDayFigures(db, *statements.days, data);
        else
            readScratchFigures(db, data);
        if (part != Part::figures) readPage(db, page, data);
    } catch (...) {
        dropAll();
        throw;  // the transaction rolls back as it goes
    }
    if (data.figuresPending && !plans.matches().isEmpty()) {
        // Kept for the figures, which the page's holder asks for next; any other fetch drops them.
        ReportSql::execute(db, D::dropStatement());
        transaction.commit();
        cache = {query, standing(service, db)};
        return data;
    }
    dropAll();
    transaction.commit();
    return data;
}

}  // namespace

StockMovementLocalDatasource::Statements::Statements(const ReportFilterState& filters, int page, bool keptTotals)
    : filters_(filters), kept_(keptTotals), searching_(!filters.searchQuery.trimmed().isEmpty()) {
    if (!kept_) {
        plans_ = {StockMovementLocalDatasource::plan(filters, page, false)};
        return;
    }
    for (const SearchPlan search : {SearchPlan::matchingProducts, SearchPlan::keptMatching, SearchPlan::keptLeftOut})
        plans_.append(StockMovementLocalDatasource::plan(filters, page, true, search));
    matches_ = matchesStatements(filters);
    share_ = shareStatement(filters);
}

const StockMovementLocalDatasource::Plan& StockMovementLocalDatasource::Statements::plan(SearchPlan search) const {
    return plans_.at(std::min<qsizetype>(static_cast<qsizetype>(search), plans_.size() - 1));
}

SqlFragment StockMovementLocalDatasource::Statements::ledger() const {
    return materializeStatement(whereClause(filters_, kept_, false, false));
}

QFuture<StockMovementData> StockMovementLocalDatasource::fetch(ReportFilterState filters, int page,
                                                               std::optional<SearchPlan> search, Reading reading) {
    const Part part = reading == Reading::pageFirst ? Part::pageFirst : Part::everything;
    return database_->run([service = database_.get(), cache = matchCache_, filters = std::move(filters), search, page,
                           part](SQLite::Database& db) {
        const Statements plans(filters, page, service->keptTotalsUsable());
        return readLedger(db, *service, plans, filters.searchQuery, search, page, part, nullptr, *cache);
    });
}

QFuture<void> StockMovementLocalDatasource::forEachRow(ReportFilterState filters,
                                                       std::function<void(const StockMovementRow&)> onRow) {
    return database_->run([service = database_.get(), cache = matchCache_, filters = std::move(filters),
                           onRow = std::move(onRow)](SQLite::Database& db) {
        const auto dropAll = [&db, &cache] {
            ReportSql::execute(db, dropStatement());
            ReportSql::execute(db, dropMatchesStatement());
            *cache = {};
        };
        SQLite::Transaction transaction(db);
        dropAll();
        try {
            const SqlFragment ledger = Statements(filters, 1, service->keptTotalsUsable()).ledger();
            ReportSql::execute(db, ledger.sql, ledger.args);
            const SqlFragment rows = ReportSql::everyRow(rowsStatement(1));
            ReportSql::forEachRow(db, rows.sql, rows.args,
                                  [&](const SqlRow::Columns& row) { onRow(movementRow(row)); });
        } catch (...) {
            dropAll();
            throw;  // the transaction rolls back as it goes
        }
        dropAll();
        transaction.commit();
    });
}

QFuture<StockMovementData> StockMovementLocalDatasource::fetchFigures(ReportFilterState filters,
                                                                      std::shared_ptr<const std::atomic<bool>> stop) {
    return database_->run([service = database_.get(), cache = matchCache_, filters = std::move(filters),
                           stop = std::move(stop)](SQLite::Database& db) {
        const Statements plans(filters, 1, service->keptTotalsUsable());
        return readLedger(db, *service, plans, filters.searchQuery, std::nullopt, 1, Part::figures, stop.get(), *cache);
    });
}

}  // namespace reports
