#include "core/database/kept_totals.h"

#include "core/database/schema.h"
#include "core/logger/debug_logger.h"

#include <QCryptographicHash>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <exception>
#include <map>
#include <string>
#include <vector>

namespace KeptTotals {

namespace {

struct StoredObject {
    std::string type;
    std::string sql;
};
using Objects = std::map<std::string, StoredObject>;  // by name

// The kept totals' tables and the search indexes' tables.
const std::vector<const char*>& setTables() {
    static const std::vector<const char*> all = [] {
        std::vector<const char*> list = Schema::keptTotalsTables();
        for (const char* table : Schema::searchIndexTables()) list.push_back(table);
        return list;
    }();
    return all;
}

const std::vector<const char*>& statements() {
    static const std::vector<const char*> all = [] {
        std::vector<const char*> list;
        for (const auto* group :
             {&Schema::productSalesTotals(), &Schema::saleLineFigures(), &Schema::saleProfitFigures(),
              &Schema::salesDayTotals(), &Schema::stockDayTotals(), &Schema::catalogueTotals(),
              &Schema::saleHistoryRows(), &Schema::productDayMovements(), &Schema::searchIndexes()})
            list.insert(list.end(), group->begin(), group->end());
        return list;
    }();
    return all;
}

// The tables of kept totals, their indexes, the set's indexes on other tables (and those an
// older set made), and every trigger that names one of the tables: an old trigger left under
// another name would otherwise still add to the rebuilt totals.
Objects keptObjects(SQLite::Database& db) {
    std::string indexes;
    for (const auto* group : {&Schema::keptIndexes(), &Schema::retiredIndexes()})
        for (const char* index : *group) indexes += std::string(indexes.empty() ? "" : ", ") + "'" + index + "'";
    std::string tables;
    std::string mentions;
    for (const char* table : setTables()) {
        tables += std::string(tables.empty() ? "" : ", ") + "'" + table + "'";
        mentions += std::string(mentions.empty() ? "" : " OR ") + "instr(lower(sql), '" + table + "') > 0";
    }
    SQLite::Statement query(db, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND ((type IN "
                                "('table', 'index') AND tbl_name IN (" +
                                    tables + ")) OR (type = 'index' AND name IN (" + indexes +
                                    ")) OR (type = 'trigger' AND (" + mentions + ")))");
    Objects objects;
    while (query.executeStep())
        objects[query.getColumn(1).getString()] = {query.getColumn(0).getString(), query.getColumn(2).getString()};
    return objects;
}

// This build's set as SQLite stores it, from a scratch database in memory: only to name what
// differs once a rebuild is decided, and for the consistency check.
const Objects& expectedObjects() {
    static const Objects objects = [] {
        SQLite::Database scratch(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const char* statement : Schema::createStatements()) scratch.exec(statement);
        for (const char* statement : statements()) scratch.exec(statement);
        return keptObjects(scratch);
    }();
    return objects;
}

int storedVersion(SQLite::Database& db) {
    if (!tableExists(db, "kept_totals_version")) return 0;
    SQLite::Statement query(db, "SELECT MAX(version) FROM kept_totals_version");
    return query.executeStep() && !query.getColumn(0).isNull() ? query.getColumn(0).getInt() : 0;
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

struct Filled {
    int products = 0;
    int salesDays = 0;
    int receiptDays = 0;
};

// The rows the first statement of a fill wrote.
int fill(SQLite::Database& db, const std::vector<const char*>& statements) {
    int rows = 0;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const int written = db.exec(statements[i]);
        if (i == 0) rows = written;
    }
    return rows;
}

Filled rebuild(SQLite::Database& db, const Objects& stored) {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    for (const auto& [name, object] : stored)
        if (object.type == "trigger") db.exec("DROP TRIGGER IF EXISTS " + quoted(name));
    for (const char* table : setTables()) db.exec(std::string("DROP TABLE IF EXISTS ") + table);
    for (const auto* group : {&Schema::keptIndexes(), &Schema::retiredIndexes()})
        for (const char* index : *group) db.exec(std::string("DROP INDEX IF EXISTS ") + index);
    for (const char* statement : statements()) db.exec(statement);
    Filled filled;
    filled.products = fill(db, {Schema::kFillProductSalesTotals});
    fill(db, {Schema::kFillSaleLineFigures});
    fill(db, {Schema::kFillSaleProfitFigures});
    filled.salesDays = fill(db, Schema::fillSalesDayTotals());
    filled.receiptDays = fill(db, Schema::fillStockDayTotals());
    fill(db, {Schema::kFillCatalogueTotals});
    fill(db, {Schema::kFillSaleHistoryRows});
    fill(db, Schema::fillProductDayMovements());
    fill(db, Schema::fillSearchIndexes());
    db.exec("CREATE TABLE IF NOT EXISTS kept_totals_version (version INTEGER NOT NULL)");
    db.exec("DELETE FROM kept_totals_version");
    db.exec("INSERT INTO kept_totals_version (version) VALUES (" + std::to_string(kVersion) + ")");
    // Where an earlier build kept the mark of its last comparison.
    db.exec("DROP TABLE IF EXISTS kept_totals_checked");
    transaction.commit();
    return filled;
}

QString names(const QStringList& list) { return list.join(QStringLiteral(", ")); }

}  // namespace

QString Differences::describe() const {
    QString text = QStringLiteral("stored version %1").arg(storedVersion);
    if (!missing.isEmpty()) text += QStringLiteral("; missing: ") + names(missing);
    if (!changed.isEmpty()) text += QStringLiteral("; changed: ") + names(changed);
    if (!extra.isEmpty()) text += QStringLiteral("; extra: ") + names(extra);
    return text;
}

bool tableExists(SQLite::Database& db, const char* name) {
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, name);
    return query.executeStep();
}

namespace {

Differences compare(int storedVersion, const Objects& stored) {
    Differences found;
    found.storedVersion = storedVersion;
    const Objects& expected = expectedObjects();
    for (const auto& [name, object] : expected) {
        const auto at = stored.find(name);
        if (at == stored.end())
            found.missing << QString::fromStdString(name);
        else if (at->second.type != object.type || at->second.sql != object.sql)
            found.changed << QString::fromStdString(name);
    }
    for (const auto& [name, object] : stored)
        if (!expected.count(name)) found.extra << QString::fromStdString(name);
    return found;
}

}  // namespace

std::string fingerprint(SQLite::Database& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const std::string& text) {
        hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        hash.addData(QByteArrayView("\0", 1));
    };
    for (const auto& [name, object] : keptObjects(db)) {
        add(name);
        add(object.type);
        add(object.sql);
    }
    return hash.result().toHex().toStdString();
}

bool current(SQLite::Database& db) { return storedVersion(db) == kVersion && fingerprint(db) == kFingerprint; }

Differences differences(SQLite::Database& db) { return compare(storedVersion(db), keptObjects(db)); }

void setAside(SQLite::Database& db) {
    std::string mentions;
    for (const char* table : Schema::keptTotalsTables())
        mentions += std::string(mentions.empty() ? "" : " OR ") + "instr(lower(sql), '" + table + "') > 0";
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    std::vector<std::string> triggers;
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND (" + mentions + ")");
    while (query.executeStep()) triggers.push_back(query.getColumn(0).getString());
    for (const std::string& trigger : triggers) db.exec("DROP TRIGGER IF EXISTS " + quoted(trigger));
    for (const char* table : Schema::keptTotalsTables()) db.exec(std::string("DROP TABLE IF EXISTS ") + table);
    for (const auto* group : {&Schema::keptIndexes(), &Schema::retiredIndexes()})
        for (const char* index : *group) db.exec(std::string("DROP INDEX IF EXISTS ") + index);
    transaction.commit();
}

bool isAside(SQLite::Database& db) {
    return tableExists(db, "sale_items") && !tableExists(db, Schema::keptTotalsTables().front());
}

bool ensure(SQLite::Database& db) {
    try {
        if (!tableExists(db, "sale_items")) return false;
        if (current(db)) return true;
        const Objects stored = keptObjects(db);
        const Differences found = compare(storedVersion(db), stored);
        const Filled filled = rebuild(db, stored);
        DebugLogger::logAndWait(QStringLiteral("DatabaseService: kept totals rebuilt at version %1 (%2)")
                                    .arg(kVersion)
                                    .arg(found.describe()));
        if (filled.products > 0)
            DebugLogger::logAndWait(
                QStringLiteral("DatabaseService: product sale totals filled for %1 products").arg(filled.products));
        if (filled.salesDays > 0)
            DebugLogger::logAndWait(
                QStringLiteral("DatabaseService: sales day totals filled with %1 rows").arg(filled.salesDays));
        if (filled.receiptDays > 0)
            DebugLogger::logAndWait(QStringLiteral("DatabaseService: stock day totals filled with %1 receipt days")
                                        .arg(filled.receiptDays));
        return true;
    } catch (const std::exception& e) {
        DebugLogger::logAndWait(QStringLiteral("DatabaseService: kept totals not rebuilt, the reports read the rows "
                                               "until a later open: ") +
                                QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace KeptTotals
