#include "core/database/sale_origins.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace SaleOrigins {

namespace {

QString text(SQLite::Statement& query, int column) {
    return query.getColumn(column).isNull() ? QString() : QString::fromStdString(query.getColumn(column).getString());
}

}  // namespace

std::vector<Till> tills(SQLite::Database& db) {
    std::vector<Till> answer;
    {
        SQLite::Statement own(db, "SELECT till_id, till_code FROM till LIMIT 1");
        if (own.executeStep()) answer.push_back({text(own, 0), text(own, 1), true});
    }
    // Each till of the sales found through the till index, one step per till rather than
    // one per sale, then the tills only shifts name.
    SQLite::Statement ids(db, "WITH RECURSIVE t(id) AS (SELECT (SELECT MIN(till_id) FROM sales) UNION ALL "
                              "SELECT (SELECT MIN(till_id) FROM sales WHERE till_id > t.id) FROM t "
                              "WHERE t.id IS NOT NULL) "
                              "SELECT id FROM t WHERE id IS NOT NULL AND id <> '' "
                              "UNION SELECT DISTINCT till_id FROM shifts WHERE till_id <> ''");
    SQLite::Statement newest(db, "SELECT number FROM sales WHERE till_id = ? AND number IS NOT NULL "
                                 "ORDER BY created_at DESC LIMIT 1");
    std::vector<Till> others;
    while (ids.executeStep()) {
        const QString id = text(ids, 0);
        if (!answer.empty() && answer.front().id == id) continue;
        newest.reset();
        newest.bind(1, id.toStdString());
        QString code;
        if (newest.executeStep()) code = text(newest, 0).section(QLatin1Char('-'), 0, 0);
        // A till known only by its shifts shows the start of its id.
        if (code.isEmpty()) code = id.left(8);
        others.push_back({id, code, false});
    }
    std::sort(others.begin(), others.end(),
              [](const Till& a, const Till& b) { return std::pair(a.code, a.id) < std::pair(b.code, b.id); });
    answer.insert(answer.end(), others.begin(), others.end());
    return answer;
}

std::vector<ShiftEntry> shifts(SQLite::Database& db, const QString& tillId, int limit) {
    SQLite::Statement query(db, "SELECT s.id, s.till_id, s.opened_at, s.closed_at IS NULL, "
                                "(SELECT COUNT(*) FROM shifts o WHERE o.till_id = s.till_id AND (o.opened_at < "
                                "s.opened_at OR (o.opened_at = s.opened_at AND o.rowid <= s.rowid))) "
                                "FROM shifts s WHERE s.till_id = ? ORDER BY s.opened_at DESC, s.rowid DESC LIMIT ?");
    query.bind(1, tillId.toStdString());
    query.bind(2, limit);
    std::vector<ShiftEntry> answer;
    while (query.executeStep()) {
        answer.push_back({text(query, 0), text(query, 1), query.getColumn(4).getInt(),
                          QDateTime::fromString(text(query, 2).left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          query.getColumn(3).getInt() != 0});
    }
    return answer;
}

Condition condition(const SaleOrigin& origin, const QString& saleId, const QString& saleTill) {
    Condition answer;
    if (origin.tillId) {
        answer.sql += QStringLiteral(" AND %1 = ?").arg(saleTill);
        answer.args << *origin.tillId;
    }
    if (origin.shiftId) {
        answer.sql += QStringLiteral(" AND %1 IN (SELECT sale_id FROM shift_sales WHERE shift_id = ?)").arg(saleId);
        answer.args << *origin.shiftId;
    } else if (origin.currentShift) {
        const QString till = origin.tillId ? QStringLiteral("?") : QStringLiteral("(SELECT till_id FROM till LIMIT 1)");
        answer.sql += QStringLiteral(" AND %1 IN (SELECT sale_id FROM shift_sales WHERE shift_id = (SELECT id FROM "
                                     "shifts WHERE till_id = %2 AND closed_at IS NULL))")
                          .arg(saleId, till);
        if (origin.tillId) answer.args << *origin.tillId;
    }
    return answer;
}

}  // namespace SaleOrigins
