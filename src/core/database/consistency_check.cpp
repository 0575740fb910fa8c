#include "core/database/consistency_check.h"

#include "core/database/kept_totals.h"
#include "core/database/schema.h"

#include <SQLiteCpp/Statement.h>

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace ConsistencyCheck {

namespace {

// A table's rows by their primary key.
struct Rows {
    std::vector<std::string> valueColumns;
    std::map<QString, std::vector<QVariant>> byKey;
};

QVariant valueOf(const SQLite::Column& column) {
    if (column.isNull()) return {};
    if (column.isInteger()) return QVariant::fromValue<qint64>(column.getInt64());
    if (column.isFloat()) return column.getDouble();
    return QString::fromStdString(column.getString());
}

QString text(const QVariant& value) {
    if (value.isNull()) return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
}

// Totals kept by adding one row at a time may differ from one sum in the last bits.
bool same(const QVariant& kept, const QVariant& recomputed) {
    if (kept.isNull() || recomputed.isNull()) return kept.isNull() && recomputed.isNull();
    if (isNumber(kept) && isNumber(recomputed)) {
        const double a = kept.toDouble();
        const double b = recomputed.toDouble();
        return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    }
    return kept.toString() == recomputed.toString();
}

std::vector<std::string> keyColumns(SQLite::Database& db, const std::string& table) {
    std::vector<std::pair<int, std::string>> keys;
    SQLite::Statement query(db, "SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0");
    query.bind(1, table);
    while (query.executeStep()) keys.emplace_back(query.getColumn(1).getInt(), query.getColumn(0).getString());
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> names;
    for (auto& key : keys) names.push_back(std::move(key.second));
    return names;
}

Rows readRows(SQLite::Database& db, const std::string& table, const std::vector<std::string>& keys) {
    Rows rows;
    SQLite::Statement query(db, "SELECT * FROM " + table);
    std::vector<int> keyAt;
    std::vector<int> valueAt;
    for (int i = 0; i < query.getColumnCount(); ++i) {
        const std::string name = query.getColumnName(i);
        if (std::find(keys.begin(), keys.end(), name) != keys.end()) {
            keyAt.push_back(i);
        } else {
            valueAt.push_back(i);
            rows.valueColumns.push_back(name);
        }
    }
    while (query.executeStep()) {
        QStringList key;
        for (const int i : keyAt)
            key << QString::fromStdString(query.getColumnName(i)) + QLatin1Char('=') + text(valueOf(query.getColumn(i)));
        std::vector<QVariant> values;
        for (const int i : valueAt) values.push_back(valueOf(query.getColumn(i)));
        rows.byKey[key.join(QStringLiteral(", "))] = std::move(values);
    }
    return rows;
}

const std::vector<const char*>& fills() {
    static const std::vector<const char*> all = [] {
        std::vector<const char*> list{Schema::kFillProductSalesTotals, Schema::kFillSaleLineFigures, Schema::kFillSaleProfitFigures,
                                      Schema::kFillCatalogueTotals};
        for (const auto* group : {&Schema::fillSalesDayTotals(), &Schema::fillStockDayTotals()})
            list.insert(list.end(), group->begin(), group->end());
        return list;
    }();
    return all;
}

// The table as the fill statements compute it from the rows, in a temporary copy.
Rows recompute(SQLite::Database& db, const std::string& table, const std::vector<std::string>& keys) {
    const std::string target = "INSERT INTO " + table + " ";
    db.exec("DROP TABLE IF EXISTS temp.kept_total_check");
    db.exec("CREATE TEMP TABLE kept_total_check AS SELECT * FROM main." + table + " WHERE 0");
    for (const char* fill : fills()) {
        const std::string statement(fill);
        if (statement.rfind(target, 0) != 0) continue;
        db.exec("INSERT INTO temp.kept_total_check " + statement.substr(target.size()));
    }
    Rows rows = readRows(db, "temp.kept_total_check", keys);
    db.exec("DROP TABLE temp.kept_total_check");
    return rows;
}

void compareTable(SQLite::Database& db, const char* table, QStringList& out) {
    const QString name = QString::fromLatin1(table);
    if (!KeptTotals::tableExists(db, table)) {
        out << name + QStringLiteral(": the table is missing");
        return;
    }
    const std::vector<std::string> keys = keyColumns(db, table);
    const Rows kept = readRows(db, table, keys);
    const Rows recomputed = recompute(db, table, keys);
    for (const auto& [key, values] : kept.byKey) {
        const auto found = recomputed.byKey.find(key);
        if (found == recomputed.byKey.end()) {
            out << QStringLiteral("%1 [%2]: kept, but the rows give no such total").arg(name, key);
            continue;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (same(values[i], found->second[i])) continue;
            out << QStringLiteral("%1 [%2]: %3 kept as %4, the rows give %5")
                       .arg(name, key, QString::fromStdString(kept.valueColumns[i]), text(values[i]),
                            text(found->second[i]));
        }
    }
    for (const auto& [key, values] : recomputed.byKey)
        if (!kept.byKey.count(key)) out << QStringLiteral("%1 [%2]: missing, the rows give it").arg(name, key);
}

}  // namespace

QStringList findings(SQLite::Database& db) {
    QStringList out;
    {
        SQLite::Statement check(db, "PRAGMA integrity_check");
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (line != "ok") out << QStringLiteral("integrity: ") + QString::fromStdString(line);
        }
    }
    {
        SQLite::Statement check(db, "PRAGMA foreign_key_check");
        while (check.executeStep()) {
            out << QStringLiteral("foreign key: %1 row %2 refers to a missing %3 row")
                       .arg(QString::fromStdString(check.getColumn(0).getString()),
                            QString::fromStdString(check.getColumn(1).getString()),
                            QString::fromStdString(check.getColumn(2).getString()));
        }
    }
    if (!KeptTotals::tableExists(db, "sale_items")) return out;
    if (!KeptTotals::current(db))
        out << QStringLiteral("kept totals differ from this build's: ") + KeptTotals::differences(db).describe();
    for (const char* table : Schema::keptTotalsTables()) {
        try {
            compareTable(db, table, out);
        } catch (const std::exception& e) {
            // an old definition the fill cannot write into
            out << QString::fromLatin1(table) + QStringLiteral(": cannot be compared with the rows: ") +
                       QString::fromUtf8(e.what());
        }
    }
    return out;
}

}  // namespace ConsistencyCheck
