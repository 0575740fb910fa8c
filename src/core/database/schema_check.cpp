#include "core/database/schema_check.h"

#include "core/database/schema.h"

#include <SQLiteCpp/Statement.h>

#include <string_view>

namespace {

std::map<std::string, std::set<std::string>> columnsOf(SQLite::Database& db) {
    std::map<std::string, std::set<std::string>> tables;
    SQLite::Statement names(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (names.executeStep()) tables[names.getColumn(0).getString()];
    for (auto& [table, columns] : tables) {
        SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
        info.bind(1, table);
        while (info.executeStep()) columns.insert(info.getColumn(0).getString());
    }
    return tables;
}

std::map<std::string, std::set<std::string>> columnsCreatedBy(const std::vector<const char*>& statements) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    for (const char* statement : statements) db.exec(statement);
    return columnsOf(db);
}

}  // namespace

namespace SchemaCheck {

const std::map<std::string, std::set<std::string>>& requiredColumns() {
    static const auto columns = columnsCreatedBy(Schema::createStatements());
    return columns;
}

const std::set<std::string>& tablesAddedByUpgrade() {
    static const std::set<std::string> tables = [] {
        std::vector<const char*> statements = Schema::characteristicsTables();
        for (const char* statement : Schema::backupHistory()) statements.push_back(statement);
        for (const char* statement : Schema::salePayments()) statements.push_back(statement);
        for (const char* statement : Schema::saleRefunds()) statements.push_back(statement);
        for (const char* statement : Schema::shifts()) statements.push_back(statement);
        // The till's indexes and triggers sit on older tables; made alone here, they need them.
        const std::set<std::string> older{"categories", "units"};
        std::vector<const char*> till{"CREATE TABLE categories (id, uid)", "CREATE TABLE units (id, uid)"};
        for (const char* statement : Schema::tillTables()) till.push_back(statement);
        // Its trigger sits on products, which this scratch file lacks.
        for (const char* statement : Schema::stockTakes())
            if (std::string_view(statement).rfind("CREATE TRIGGER", 0) != 0) statements.push_back(statement);
        for (const char* statement : Schema::purchaseOrders()) statements.push_back(statement);
        std::set<std::string> names;
        for (const auto& [table, columns] : columnsCreatedBy(statements)) names.insert(table);
        for (const auto& [table, columns] : columnsCreatedBy(till))
            if (!older.count(table)) names.insert(table);
        // Columns an upgrade adds to older tables: "ALTER TABLE <table> ADD COLUMN <column> …".
        std::vector<const char*> columns = Schema::tillColumns();
        for (const char* statement : Schema::purchaseOrderColumns()) columns.push_back(statement);
        for (const char* statement : Schema::shopSettingsColumns()) columns.push_back(statement);
        for (const char* statement : columns) {
            const std::string text(statement);
            const std::string table = text.substr(12, text.find(' ', 12) - 12);
            const auto at = text.find("ADD COLUMN ") + 11;
            names.insert(table + "." + text.substr(at, text.find(' ', at) - at));
        }
        return names;
    }();
    return tables;
}

std::vector<std::string> missingParts(SQLite::Database& db, const std::set<std::string>& skipped) {
    const auto present = columnsOf(db);
    std::vector<std::string> missing;
    for (const auto& [table, columns] : requiredColumns()) {
        if (skipped.count(table)) continue;
        const auto found = present.find(table);
        if (found == present.end()) {
            missing.push_back(table);
            continue;
        }
        for (const std::string& column : columns)
            if (!found->second.count(column) && !skipped.count(table + "." + column))
                missing.push_back(table + "." + column);
    }
    return missing;
}

}  // namespace SchemaCheck
