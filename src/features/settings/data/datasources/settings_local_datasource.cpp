#include "features/settings/data/datasources/settings_local_datasource.h"

#include "core/database/database_service.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "core/utils/json_row.h"

#include <QCoro/QCoroFuture>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <set>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

// Column names are never taken from outside: only these can be written.
const std::set<std::string>& writableColumns() {
    static const std::set<std::string> columns{"store_name",
                                               "currency",
                                               "currency_symbol",
                                               "tax_enabled",
                                               "tax_percentage",
                                               "prices_include_tax",
                                               "decimal_precision",
                                               "issue_tax_invoices",
                                               "seller_name_arabic",
                                               "seller_name_english",
                                               "vat_number",
                                               "seller_address",
                                               "eta_rin",
                                               "eta_branch_code",
                                               "store_phone",
                                               "store_email",
                                               "store_address",
                                               "store_website",
                                               "store_tax_number",
                                               "receipt_header",
                                               "receipt_footer"};
    return columns;
}

void checkColumns(const Json& columns) {
    if (!columns.is_object()) throw std::invalid_argument("settings: the columns must be a map");
    for (const auto& [name, value] : columns.items())
        if (!writableColumns().contains(name)) throw std::invalid_argument("settings: unknown column \"" + name + "\"");
}

Json columnValue(const SQLite::Column& column) {
    if (column.isInteger()) return column.getInt64();
    if (column.isFloat()) return column.getDouble();
    if (column.isText()) return column.getString();
    if (column.isNull()) return nullptr;
    return column.getString();
}

}  // namespace

SettingsLocalDatasource::SettingsLocalDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

QCoro::Task<ApiResult<std::optional<Json>>> SettingsLocalDatasource::getSettings() {
    auto database = database_;
    try {
        auto read = database->run([](SQLite::Database& db) -> std::optional<Json> {
            SQLite::Statement query(db, "SELECT * FROM settings WHERE id = ? LIMIT 1");
            query.bind(1, 1);
            if (!query.executeStep()) return std::nullopt;
            Json map = Json::object();
            for (int i = 0; i < query.getColumnCount(); ++i)
                map[query.getColumnName(i)] = columnValue(query.getColumn(i));
            return map;
        });
        std::optional<Json> row = co_await read;
        co_return Success<std::optional<Json>>{std::move(row)};
    } catch (const std::exception&) {
        co_return ApiResult<std::optional<Json>>::failure(QStringLiteral("Could not load settings"));
    }
}

QCoro::Task<ApiResult<long long>> SettingsLocalDatasource::saveSettings(Json columns, Sharing sharing) {
    auto database = database_;
    try {
        checkColumns(columns);
        // Named first: GCC 12 destroys a capturing lambda twice when it is a temporary of a
        // co_await expression.
        auto write = [columns, sharing](SQLite::Database& db) -> long long {
            std::string names = "id";
            std::string marks = "?";
            for (const auto& [name, value] : columns.items()) {
                names += ", " + name;
                marks += ", ?";
            }
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db);
            SQLite::Statement insert(db, "INSERT OR REPLACE INTO settings (" + names + ") VALUES (" + marks + ")");
            insert.bind(1, 1);
            int index = 2;
            for (const auto& [name, value] : columns.items()) JsonRow::bind(insert, index++, value);
            insert.exec();
            const long long rowId = db.getLastInsertRowid();
            // One row for the whole shop.
            if (sharing == Sharing::shop)
                till.append("settings", "upsert", "settings", till_sync::RowState::one(db, "settings", "id", "1"));
            till.commit(transaction);
            return rowId;
        };
        auto written = database->run(std::move(write));
        const long long rowId = co_await written;
        co_return Success<long long>{rowId};
    } catch (const std::exception& error) {
        co_return ApiResult<long long>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<ApiResult<bool>> SettingsLocalDatasource::seedSettings(Json columns) {
    auto database = database_;
    try {
        checkColumns(columns);
        auto write = [columns](SQLite::Database& db) -> bool {
            SQLite::Transaction transaction(db);
            const bool made = !db.execAndGet("SELECT EXISTS (SELECT 1 FROM settings WHERE id = 1)").getInt();
            std::string names = "id";
            std::string marks = "?";
            std::string fills;
            std::string missing;
            for (const auto& [name, value] : columns.items()) {
                names += ", " + name;
                marks += ", ?";
                fills += (fills.empty() ? "" : ", ") + name + " = COALESCE(" + name + ", excluded." + name + ")";
                missing += (missing.empty() ? "" : " OR ") + name + " IS NULL";
            }
            if (!made && missing.empty()) return false;
            // A stored value stays: only what the row lacks is filled, so nothing is written
            // once the row is whole.
            const std::string fill =
                missing.empty() ? std::string(" DO NOTHING") : " DO UPDATE SET " + fills + " WHERE " + missing;
            SQLite::Statement insert(
                db, "INSERT INTO settings (" + names + ") VALUES (" + marks + ") ON CONFLICT (id)" + fill);
            insert.bind(1, 1);
            int index = 2;
            for (const auto& [name, value] : columns.items()) JsonRow::bind(insert, index++, value);
            insert.exec();
            transaction.commit();
            return made;
        };
        auto written = database->run(std::move(write));
        const bool made = co_await written;
        co_return Success<bool>{made};
    } catch (const std::exception& error) {
        co_return ApiResult<bool>::failure(QString::fromUtf8(error.what()));
    }
}
