#include "core/database/schema_upgrade.h"

#include "core/database/schema.h"
#include "core/logger/debug_logger.h"

#include <SQLiteCpp/Statement.h>

#include <QStringList>

#include <exception>

namespace {

QStringList columnNames(SQLite::Database& db, const std::string& table) {
    QStringList names;
    SQLite::Statement query(db, "PRAGMA table_info(" + table + ")");
    while (query.executeStep()) names << QString::fromStdString(query.getColumn("name").getString());
    return names;
}

void addHeldCarts(SQLite::Database& db) {
    for (const char* statement : Schema::heldCarts()) db.exec(statement);
    DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added held_carts tables (v15)"));
}

}  // namespace

namespace SchemaUpgrade {

bool columnExists(SQLite::Database& db, const std::string& table, const std::string& column) {
    return columnNames(db, table).contains(QString::fromStdString(column));
}

namespace {

void addClosedShiftGuards(SQLite::Database& db) {
    // "CREATE TRIGGER … ON <table> …", on the tables this file has.
    for (const char* statement : Schema::closedShiftGuards()) {
        const std::string text(statement);
        const auto at = text.find(" ON ") + 4;
        if (db.tableExists(text.substr(at, text.find(' ', at) - at))) db.exec(statement);
    }
    DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added the closed shifts' guards (v14)"));
}

}  // namespace

void upgrade(SQLite::Database& db, int oldVersion, int newVersion) {
    DebugLogger::logAndWait(
        QStringLiteral("DatabaseService._onUpgrade: oldVersion=%1, newVersion=%2").arg(oldVersion).arg(newVersion));

    if (oldVersion < 2) {
        for (const char* statement : Schema::characteristicsTables()) db.exec(statement);
        for (const char* statement : Schema::characteristicsIndexes()) db.exec(statement);
    }
    if (oldVersion < 3) {
        if (!columnExists(db, "characteristics", "unit")) {
            db.exec("ALTER TABLE \"characteristics\" ADD COLUMN \"unit\" TEXT");
            DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added legacy \"unit\" column"));
        }
    }
    if (oldVersion < 4) {
        if (columnExists(db, "characteristics", "unit_id")) {
            DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: unit_id already present, skipping"));
        } else {
            db.exec(
                "ALTER TABLE \"characteristics\" ADD COLUMN \"unit_id\" INTEGER REFERENCES \"units\"(\"id\") ON DELETE SET NULL");
            DebugLogger::logAndWait(
                QStringLiteral("DatabaseService._onUpgrade: added missing unit_id column to characteristics"));
        }
    }
    if (oldVersion < 5) {
        for (const char* column : {"pos_visible", "is_hidden", "is_required"}) {
            const QString name = QString::fromLatin1(column);
            if (columnExists(db, "category_characteristics", column)) {
                if (name != QLatin1String("is_required"))
                    DebugLogger::logAndWait(
                        QStringLiteral("DatabaseService._onUpgrade: %1 already present, skipping").arg(name));
            } else {
                db.exec("ALTER TABLE \"category_characteristics\" ADD COLUMN \"" + std::string(column) +
                        "\" INTEGER NOT NULL DEFAULT 0");
                DebugLogger::logAndWait(
                    QStringLiteral("DatabaseService._onUpgrade: added missing %1 column to category_characteristics")
                        .arg(name));
            }
        }
    }
    if (oldVersion < 6) {
        db.exec(
            "CREATE INDEX IF NOT EXISTS idx_cat_char_characteristic_id ON category_characteristics(characteristic_id)");
        db.exec(
            "CREATE INDEX IF NOT EXISTS idx_pcv_characteristic_id ON product_characteristic_values(characteristic_id)");
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added characteristic_id indexes (v6)"));
    }
    if (oldVersion < 7) {
        for (const char* statement : Schema::salePayments()) db.exec(statement);
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added sale_payments table (v7)"));
    }
    if (oldVersion < 8) {
        for (const char* statement : Schema::saleRefunds()) db.exec(statement);
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added sale_refunds tables (v8)"));
    }
    if (oldVersion < 9) {
        for (const char* statement : Schema::shifts()) db.exec(statement);
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added shifts tables (v9)"));
    }
    if (oldVersion < 10) {
        // "ALTER TABLE <table> ADD COLUMN <column> …" on the tables this file has.
        for (const char* statement : Schema::tillColumns()) {
            const std::string text(statement);
            const std::string table = text.substr(12, text.find(' ', 12) - 12);
            const auto at = text.find("ADD COLUMN ") + 11;
            if (db.tableExists(table) && !columnExists(db, table, text.substr(at, text.find(' ', at) - at)))
                db.exec(statement);
        }
        for (const char* statement : Schema::tillTables()) db.exec(statement);
        for (const Schema::Backfill& step : Schema::tillBackfill()) {
            bool present = true;
            for (const char* table : step.tables) present = present && db.tableExists(table);
            if (present) db.exec(step.sql);
        }
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added the till and its outbox (v10)"));
    }
    if (oldVersion < 11) {
        for (const char* statement : Schema::stockTakes()) db.exec(statement);
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added stock_takes tables (v11)"));
    }
    if (oldVersion < 12) {
        for (const char* statement : Schema::purchaseOrderColumns()) {
            const std::string text(statement);
            const std::string table = text.substr(12, text.find(' ', 12) - 12);
            const auto at = text.find("ADD COLUMN ") + 11;
            if (db.tableExists(table) && !columnExists(db, table, text.substr(at, text.find(' ', at) - at)))
                db.exec(statement);
        }
        for (const char* statement : Schema::purchaseOrders()) db.exec(statement);
        if (db.tableExists("stock_entries"))
            for (const char* statement : Schema::purchaseOrderIndexes()) db.exec(statement);
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added purchase_orders tables (v12)"));
    }
    if (oldVersion < 13) {
        if (db.tableExists("settings"))
            for (const char* statement : Schema::shopSettingsColumns()) {
                const std::string text(statement);
                const auto at = text.find("ADD COLUMN ") + 11;
                if (!columnExists(db, "settings", text.substr(at, text.find(' ', at) - at))) db.exec(statement);
            }
        DebugLogger::logAndWait(QStringLiteral("DatabaseService._onUpgrade: added the shop's settings columns (v13)"));
    }
    if (oldVersion < 14) addClosedShiftGuards(db);
    if (oldVersion < 15) addHeldCarts(db);
    // Backups and their validation require the table on every live file, whatever its age.
    for (const char* statement : Schema::backupHistory()) db.exec(statement);
}

void logDiagnostics(SQLite::Database& db) {
    try {
        const QStringList characteristics = columnNames(db, "characteristics");
        const QStringList categoryCharacteristics = columnNames(db, "category_characteristics");
        auto list = [](const QStringList& names) {
            return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
        };
        auto future =
            DebugLogger::log(QStringLiteral("DatabaseService: opened at schemaVersion=%1, characteristics columns=%2, "
                                            "category_characteristics columns=%3")
                                 .arg(Schema::kVersion)
                                 .arg(list(characteristics), list(categoryCharacteristics)));
        future.waitForFinished();
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("DatabaseService: schema diagnostics failed: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace SchemaUpgrade
