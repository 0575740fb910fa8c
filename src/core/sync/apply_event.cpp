#include "core/sync/apply_event.h"

#include "core/database/schema.h"
#include "core/sync/row_state.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <sqlite3.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace till_sync {

// The connection with the statements its events run cached, prepared: preparing an insert into
// sale_items compiles that table's kept-totals triggers, and did so once for every line.
// A cache of its own beside DatabaseService's: an applier lives for one pulled batch on
// whatever connection it is handed (the service's worker, a test's or a seed's plain one), and
// its upserts' texts follow each payload's columns, so in the service's cache they would push
// out the statements the pages read again at every change.
struct Applier::Connection {
    struct Column {
        std::string name;
        std::string type;  // declared type, upper case
    };

    Connection(SQLite::Database& db, std::string version) : sql(db), version(std::move(version)) {}

    SQLite::Database& sql;
    std::string version;  // of the program that sets events aside
    // What the last applied event made exist, as parked events name what they wait for.
    std::vector<std::string> provided;
    std::unordered_map<std::string, std::shared_ptr<SQLite::Statement>> statements;
    std::unordered_map<std::string, std::vector<Column>> columns;  // by table
    long long schemaVersion = -1;
    bool syncTables = false;
    bool reasonTables = false;

    int exec(const std::string& text) { return sql.exec(text); }
    int getChanges() const { return sql.getChanges(); }

    // The cached statement of the text, reset and unbound; one still held by a reader (a row
    // being stepped while a nested write runs the same text) is not handed out twice.
    std::shared_ptr<SQLite::Statement> statement(const std::string& text) {
        auto found = statements.find(text);
        if (found != statements.end() && found->second.use_count() > 1)
            return std::make_shared<SQLite::Statement>(sql, text);
        if (found == statements.end()) {
            // An upsert's text follows its payload's columns: a file of odd payloads must not
            // keep statements without end.
            if (statements.size() >= kMaxStatements) statements.clear();
            return statements.emplace(text, std::make_shared<SQLite::Statement>(sql, text)).first->second;
        }
        found->second->tryReset();
        found->second->clearBindings();
        return found->second;
    }

    // A schema change (a table made by an earlier event, or any other) drops the columns read
    // before it; SQLite prepares the cached statements again by itself.
    void checkSchema() {
        const std::shared_ptr<SQLite::Statement> read = statement("PRAGMA schema_version");
        read->executeStep();
        const long long version = read->getColumn(0).getInt64();
        read->tryReset();
        if (version == schemaVersion) return;
        schemaVersion = version;
        columns.clear();
        syncTables = false;
        reasonTables = false;
    }

    static constexpr std::size_t kMaxStatements = 256;
};

namespace {

using Json = nlohmann::ordered_json;
using Connection = Applier::Connection;
using Column = Connection::Column;

// A cached statement for one use: reset when this goes, so a part-read one holds no read open
// and one an error left half-stepped starts clean at its next use.
class CachedStatement {
public:
    CachedStatement(Connection& db, const std::string& sql) : statement_(db.statement(sql)) {}
    ~CachedStatement() { statement_->tryReset(); }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    template <typename... Args>
    void bind(Args&&... args) {
        statement_->bind(std::forward<Args>(args)...);
    }
    int exec() { return statement_->exec(); }
    bool executeStep() { return statement_->executeStep(); }
    SQLite::Column getColumn(int index) { return statement_->getColumn(index); }
    void reset() { statement_->reset(); }

private:
    std::shared_ptr<SQLite::Statement> statement_;
};

// The table's columns as this file has them: a payload names only columns, and only those
// found here reach a statement.
const std::vector<Column>& columnsOf(Connection& db, const std::string& table) {
    const auto found = db.columns.find(table);
    if (found != db.columns.end()) return found->second;
    CachedStatement info(db, "SELECT name, upper(type) FROM pragma_table_info(?)");
    info.bind(1, table);
    std::vector<Column> columns;
    while (info.executeStep()) columns.push_back({info.getColumn(0).getString(), info.getColumn(1).getString()});
    if (columns.empty()) throw std::runtime_error("Unknown table " + table + ".");
    return db.columns.emplace(table, std::move(columns)).first->second;
}

std::int64_t localKey(Connection& db, const char* table, const Json& uid) {
    if (!uid.is_string()) throw std::runtime_error(std::string("A row names no ") + table + " uid.");
    CachedStatement find(db, std::string("SELECT id FROM ") + table + " WHERE uid = ?");
    find.bind(1, uid.get<std::string>());
    if (!find.executeStep()) throw std::runtime_error(std::string("A row names a missing ") + table + " uid.");
    return find.getColumn(0).getInt64();
}

void bindValue(CachedStatement& statement, int index, const Column& column, const Json& value) {
    if (value.is_null()) {
        statement.bind(index);
        return;
    }
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    // Numbers travel as decimal strings; the column's declared type decides what they become.
    if (column.type.find("INT") != std::string::npos) {
        char* end = nullptr;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        if (end && *end == '\0' && !text.empty()) {
            statement.bind(index, static_cast<int64_t>(number));
            return;
        }
    } else if (column.type.find("REAL") != std::string::npos) {
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (end && *end == '\0' && !text.empty()) {
            statement.bind(index, number);
            return;
        }
    }
    statement.bind(index, text);
}

// Inserts the row, or on its key's conflict changes the stored one to it. Columns in `keep`
// are written for a new row only; "category"/"unit" uids become this file's keys.
void upsert(Connection& db, const std::string& table, const std::string& key, Json row,
            const std::vector<std::string>& keep = {}) {
    if (!row.is_object()) throw std::runtime_error("A row of " + table + " is not an object.");
    if (row.contains("category")) row["category_id"] = localKey(db, "categories", row["category"]);
    if (row.contains("unit"))
        row["unit_id"] = row["unit"].is_null() ? Json() : Json(localKey(db, "units", row["unit"]));
    std::vector<Column> used;
    for (const Column& column : columnsOf(db, table))
        if (row.contains(column.name)) used.push_back(column);
    std::string names, marks, changes;
    for (const Column& column : used) {
        names += (names.empty() ? "" : ", ") + column.name;
        marks += marks.empty() ? "?" : ", ?";
        bool kept = column.name == key;
        for (const std::string& k : keep) kept = kept || k == column.name;
        if (!kept) changes += (changes.empty() ? "" : ", ") + column.name + " = excluded." + column.name;
    }
    std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ") ON CONFLICT(" + key + ") DO ";
    sql += changes.empty() ? "NOTHING" : "UPDATE SET " + changes;
    CachedStatement statement(db, sql);
    int index = 1;
    for (const Column& column : used) bindValue(statement, index++, column, row[column.name]);
    statement.exec();
}

// Inserts the row unless its key is stored: a row that never changes is never updated (its
// table's triggers refuse that).
void insertAbsent(Connection& db, const std::string& table, const std::string& key, const Json& row) {
    if (!row.is_object()) throw std::runtime_error("A row of " + table + " is not an object.");
    std::vector<std::string> all;
    for (auto it = row.begin(); it != row.end(); ++it) all.push_back(it.key());
    upsert(db, table, key, row, all);
}

// Makes the rows of table whose parent column is parentId exactly `rows` (matched by id).
void replaceChildren(Connection& db, const std::string& table, const std::string& parent, const std::string& parentId,
                     const Json& rows) {
    std::vector<std::string> ids;
    if (rows.is_array())
        for (const Json& row : rows)
            if (row.contains("id") && row["id"].is_string()) ids.push_back(row["id"].get<std::string>());
    CachedStatement stored(db, "SELECT id FROM " + table + " WHERE " + parent + " = ?");
    stored.bind(1, parentId);
    std::vector<std::string> gone;
    while (stored.executeStep()) {
        const std::string id = stored.getColumn(0).getString();
        bool kept = false;
        for (const std::string& k : ids) kept = kept || k == id;
        if (!kept) gone.push_back(id);
    }
    stored.reset();
    CachedStatement remove(db, "DELETE FROM " + table + " WHERE id = ?");
    for (const std::string& id : gone) {
        remove.bind(1, id);
        remove.exec();
        remove.reset();
    }
    if (rows.is_array())
        for (const Json& row : rows) upsert(db, table, "id", row);
}

std::string text(const Json& object, const char* name) {
    if (!object.is_object() || !object.contains(name) || !object[name].is_string())
        throw std::runtime_error(std::string("An event's state has no ") + name + ".");
    return object[name].get<std::string>();
}

// What the sync could apply only by a choice the shop should check, one row each; and the last
// local state of each product another till deleted, so a document of a till that still sold
// it brings it back as it was here.
void ensureSyncTables(Connection& db) {
    if (db.syncTables) return;
    db.syncTables = true;
    db.exec("CREATE TABLE IF NOT EXISTS sync_problems (id INTEGER PRIMARY KEY, event_id TEXT NOT NULL, "
            "kind TEXT NOT NULL, subject TEXT NOT NULL, detail TEXT NOT NULL, "
            "noted_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP, UNIQUE (event_id, kind, subject))");
    db.exec("CREATE TABLE IF NOT EXISTS sync_tombstones (entity TEXT NOT NULL, uid TEXT NOT NULL, "
            "state TEXT NOT NULL, PRIMARY KEY (entity, uid))");
    // Other tills' events held back as pulled: those waiting for a row (waits_for, what
    // arrives first frees them) and those set aside for good by the version named.
    db.exec("CREATE TABLE IF NOT EXISTS sync_parked (event_id TEXT PRIMARY KEY, server_seq INTEGER NOT NULL, "
            "till_id TEXT NOT NULL, till_seq INTEGER NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL, "
            "local_time TEXT NOT NULL, row_key TEXT NOT NULL, waits_for TEXT, reason TEXT NOT NULL, "
            "version TEXT NOT NULL DEFAULT '', detail TEXT NOT NULL DEFAULT '')");
    db.exec("CREATE INDEX IF NOT EXISTS idx_sync_parked_waits ON sync_parked(waits_for) WHERE waits_for IS NOT NULL");
    db.exec("CREATE INDEX IF NOT EXISTS idx_sync_parked_row ON sync_parked(row_key, server_seq) "
            "WHERE reason = 'waiting'");
}

// An entity this program does not know: an event of a newer one.
struct NewerVersion : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The rows an event names, as "<table>:<key>", that must be here before it applies.
std::vector<std::string> parentsOf(const std::string& entity, const std::string& op, const Json& payload) {
    std::vector<std::string> needs;
    const auto add = [&needs](const char* table, const Json& value) {
        if (value.is_string() && !value.get<std::string>().empty())
            needs.push_back(std::string(table) + ":" + value.get<std::string>());
    };
    const auto each = [&add](const Json& rows, const char* column, const char* table) {
        if (!rows.is_array()) return;
        for (const Json& row : rows)
            if (row.is_object() && row.contains(column)) add(table, row[column]);
    };
    const Json& state = payload.is_object() && payload.contains("state") ? payload["state"] : Json();
    const auto part = [&state](const char* name) -> const Json& {
        static const Json none;
        return state.is_object() && state.contains(name) ? state[name] : none;
    };
    if (op != "delete") {
        if (entity == "product") {
            const Json& product = part("product");
            if (product.is_object()) {
                if (product.contains("category")) add("categories", product["category"]);
                if (product.contains("unit")) add("units", product["unit"]);
            }
            each(part("values"), "characteristic_id", "characteristics");
            each(part("options"), "characteristic_id", "characteristics");
            each(part("options"), "characteristic_option_id", "characteristic_options");
        } else if (entity == "characteristic") {
            const Json& characteristic = part("characteristic");
            if (characteristic.is_object() && characteristic.contains("unit")) add("units", characteristic["unit"]);
            each(part("categories"), "category", "categories");
        } else if (entity == "sale" || entity == "refund" || entity == "adjustment") {
            each(part("items"), "product_id", "products");
            if (part("refunds").is_array())
                for (const Json& refund : part("refunds"))
                    if (refund.is_object() && refund.contains("items")) each(refund["items"], "product_id", "products");
        } else if (entity == "stock_receipt") {
            const Json& receipt = part("receipt");
            if (receipt.is_object() && receipt.contains("supplier_id")) add("suppliers", receipt["supplier_id"]);
            each(part("items"), "product_id", "products");
        } else if (entity == "purchase_order") {
            const Json& order = part("order");
            if (order.is_object() && order.contains("supplier_id")) add("suppliers", order["supplier_id"]);
            each(part("lines"), "product_id", "products");
        }
    }
    // A product's own event moves its own (opening) stock.
    if (entity != "product" && payload.is_object() && payload.contains("movements"))
        each(payload["movements"], "product", "products");
    return needs;
}

// The first of the rows named that this file does not hold; empty when all are here.
std::string missingParent(Connection& db, const std::vector<std::string>& needs) {
    for (const std::string& need : needs) {
        const std::size_t colon = need.find(':');
        const std::string table = need.substr(0, colon);
        // Categories and units travel by uid; their integer keys differ from till to till.
        const char* column = table == "categories" || table == "units" ? "uid" : "id";
        CachedStatement present(db, "SELECT 1 FROM " + table + " WHERE " + column + " = ?");
        present.bind(1, need.substr(colon + 1));
        if (!present.executeStep()) return need;
    }
    return {};
}

// The parts of its state an event of the entity is read by; one without them is unreadable.
void requireParts(const std::string& entity, const std::string& op, const Json& state) {
    static const std::map<std::string, std::vector<const char*>> parts{
        {"sale", {"sale", "items", "payments"}},
        {"refund", {"sale", "items", "payments"}},
        {"stock_receipt", {"receipt", "items"}},
        {"adjustment", {"adjustment", "items"}},
        {"purchase_order", {"order", "lines"}},
        {"product", {"product", "values", "options"}},
        {"characteristic", {"characteristic", "options", "categories"}},
        {"shift", {"shift"}}};
    if (op == "delete" && entity != "characteristic") return;
    const auto found = parts.find(entity);
    if (found == parts.end()) return;
    for (const char* part : found->second)
        if (!state.is_object() || !state.contains(part))
            throw std::runtime_error(std::string("An event's state has no ") + part + ".");
}

// What an applied event makes exist that another event may wait for.
std::vector<std::string> providedBy(const std::string& entity, const std::string& op, const std::string& uid,
                                    const Json& state) {
    if (op == "delete") return {};
    if (entity == "product") return {"products:" + uid};
    if (entity == "category") return {"categories:" + uid};
    if (entity == "unit") return {"units:" + uid};
    if (entity == "supplier") return {"suppliers:" + uid};
    if (entity == "characteristic") {
        std::vector<std::string> made{"characteristics:" + uid};
        if (state.is_object() && state.contains("options") && state["options"].is_array())
            for (const Json& option : state["options"])
                if (option.is_object() && option.contains("id") && option["id"].is_string())
                    made.push_back("characteristic_options:" + option["id"].get<std::string>());
        return made;
    }
    return {};
}

void noteProblem(Connection& db, const std::string& eventId, const std::string& kind, const std::string& subject,
                 const Json& detail) {
    CachedStatement note(db, "INSERT OR IGNORE INTO sync_problems (event_id, kind, subject, detail) "
                             "VALUES (?, ?, ?, ?)");
    note.bind(1, eventId);
    note.bind(2, kind);
    note.bind(3, subject);
    note.bind(4, detail.dump());
    note.exec();
}

// A refund's reason is written once and never changes; one refund (a whole refund has no
// id of its own) has one.
void keepReasons(Connection& db, const Json& state) {
    const auto found = state.find("reasons");
    if (found == state.end() || !found->is_array() || found->empty()) return;
    if (!db.reasonTables)
        for (const char* statement : Schema::refundReasons()) db.exec(statement);
    db.reasonTables = true;
    CachedStatement insert(db, "INSERT INTO refund_reasons (sale_id, refund_id, reason, credit_note, created_at) "
                               "SELECT ?1, ?2, ?3, ?4, ?5 WHERE NOT EXISTS (SELECT 1 FROM refund_reasons WHERE "
                               "sale_id = ?1 AND refund_id = ?2)");
    for (const Json& reason : *found) {
        if (!reason.is_object()) throw std::runtime_error("A refund's reason is not an object.");
        const auto field = [&reason](const char* name) {
            const auto value = reason.find(name);
            return value != reason.end() && value->is_string() ? value->get<std::string>() : std::string();
        };
        insert.bind(1, text(reason, "sale_id"));
        insert.bind(2, field("refund_id"));
        insert.bind(3, field("reason"));
        insert.bind(4, field("credit_note"));
        insert.bind(5, text(reason, "created_at"));
        insert.exec();
        insert.reset();
    }
}

// Each refund is a record of its own: every till keeps all of them, whichever state of the
// sale wins.
void keepRefunds(Connection& db, const Json& state) {
    Json refunds = state.contains("refunds") ? state["refunds"] : Json::array();
    for (Json refund : refunds) {
        Json items = refund.contains("items") ? refund["items"] : Json::array();
        refund.erase("items");
        upsert(db, "sale_refunds", "id", refund);
        replaceChildren(db, "sale_refund_items", "refund_id", text(refund, "id"), items);
    }
    keepReasons(db, state);
}

void applySale(Connection& db, const Json& state) {
    const std::string id = text(state["sale"], "id");
    // The sale first: lines stored before their sale would not count in its totals.
    upsert(db, "sales", "id", state["sale"]);
    replaceChildren(db, "sale_items", "sale_id", id, state["items"]);
    replaceChildren(db, "sale_payments", "sale_id", id, state["payments"]);
    keepRefunds(db, state);
}

// The object's member, or null when it has none (a const json's [] must not be asked for a
// missing one).
const Json& member(const Json& object, const char* name) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

double quantityOf(const Json& row) {
    if (!row.is_object() || !row.contains("quantity")) return 0;
    const Json& value = row["quantity"];
    return value.is_string() ? std::stod(value.get<std::string>()) : value.is_number() ? value.get<double>() : 0;
}

std::string textOr(const Json& object, const char* name) {
    return object.is_object() && object.contains(name) && object[name].is_string() ? object[name].get<std::string>()
                                                                                   : std::string();
}

// A refund made on another till while this file held a refund of the same sale it did not
// know of: both are kept, and the shop is told, with whether together they gave back more
// than was sold. Runs before the event's state is stored.
void checkRefundsAtOnce(Connection& db, const Event& event, const std::string& saleId, const std::string& uid,
                        const Json& state) {
    CachedStatement local(db, "SELECT status, refund_number, number FROM sales WHERE id = ?");
    local.bind(1, saleId);
    if (!local.executeStep()) return;
    const std::string localStatus = local.getColumn(0).getString();
    const std::string localWholeNumber = local.getColumn(1).isNull() ? "" : local.getColumn(1).getString();
    const std::string saleNumber = local.getColumn(2).isNull() ? saleId : local.getColumn(2).getString();
    local.reset();
    const Json& sale = member(state, "sale");
    const bool eventWhole = textOr(sale, "status") == "refunded";
    const bool localWhole = localStatus == "refunded" && localWholeNumber != textOr(sale, "refund_number");

    std::set<std::string> known;
    const Json refunds = state.contains("refunds") && state["refunds"].is_array() ? state["refunds"] : Json::array();
    for (const Json& refund : refunds) known.insert(textOr(refund, "id"));
    std::vector<std::pair<std::string, std::string>> unknown;  // id, number
    {
        CachedStatement parts(db, "SELECT id, number FROM sale_refunds WHERE sale_id = ? ORDER BY created_at, id");
        parts.bind(1, saleId);
        while (parts.executeStep()) {
            const std::string id = parts.getColumn(0).getString();
            if (!known.count(id))
                unknown.emplace_back(id, parts.getColumn(1).isNull() ? id : parts.getColumn(1).getString());
        }
    }
    if (unknown.empty() && !localWhole) return;

    // Units of each line: sold as the event's till saw the sale, and given back by everything.
    std::map<std::string, double> sold, given;
    if (member(state, "items").is_array())
        for (const Json& item : state["items"]) {
            sold[textOr(item, "id")] += quantityOf(item);
            if (eventWhole) given[textOr(item, "id")] += quantityOf(item);
        }
    for (const Json& refund : refunds)
        if (refund.contains("items") && refund["items"].is_array())
            for (const Json& item : refund["items"]) {
                sold[textOr(item, "sale_item_id")] += quantityOf(item);
                given[textOr(item, "sale_item_id")] += quantityOf(item);
            }
    CachedStatement parts(db, "SELECT sale_item_id, quantity FROM sale_refund_items WHERE refund_id = ?");
    for (const auto& [id, number] : unknown) {
        parts.bind(1, id);
        while (parts.executeStep()) given[parts.getColumn(0).getString()] += parts.getColumn(1).getDouble();
        parts.reset();
    }
    if (localWhole) {
        CachedStatement lines(db, "SELECT id, quantity FROM sale_items WHERE sale_id = ?");
        lines.bind(1, saleId);
        while (lines.executeStep()) given[lines.getColumn(0).getString()] += lines.getColumn(1).getDouble();
    }
    bool beyond = false;
    for (const auto& [line, units] : given) beyond = beyond || units > sold[line] + 1e-9;

    Json numbers = Json::array();
    if (localWhole) numbers.push_back(localWholeNumber);
    for (const auto& [id, number] : unknown) numbers.push_back(number);
    if (uid == saleId) {
        numbers.push_back(textOr(sale, "refund_number"));
    } else {
        for (const Json& refund : refunds)
            if (textOr(refund, "id") == uid) numbers.push_back(textOr(refund, "number"));
    }
    noteProblem(db, event.eventId, beyond ? "refunded_beyond_sale" : "refunds_at_once", saleId,
                Json{{"sale", saleNumber}, {"refunds", numbers}});
}

// Two tills gave one code (SKU or barcode) to two products while apart: every till keeps it
// on the product whose id sorts first, whatever order the events came in, clears it on the
// other and tells the shop, so the pull goes on and every till ends alike.
void settleCodes(Connection& db, const std::string& eventId, Json& product) {
    const std::string id = text(product, "id");
    for (const char* column : {"sku", "barcode"}) {
        const std::string code = textOr(product, column);
        if (code.empty()) continue;
        CachedStatement other(db, std::string("SELECT id FROM products WHERE ") + column + " = ? AND id <> ?");
        other.bind(1, code);
        other.bind(2, id);
        if (!other.executeStep()) continue;
        const std::string holder = other.getColumn(0).getString();
        other.reset();
        const std::string cleared = holder < id ? id : holder;
        if (cleared == holder) {
            CachedStatement clear(db, std::string("UPDATE products SET ") + column + " = NULL WHERE id = ?");
            clear.bind(1, holder);
            clear.exec();
        } else {
            product[column] = nullptr;
        }
        noteProblem(db, eventId, "code_taken", cleared,
                    Json{{"code", code}, {"kept", holder < id ? holder : id}, {"cleared", cleared}});
    }
}

// The main row's columns a merged event leaves as they are here (written for a new row only):
// those it did not change, and those a later change of this till changed.
using Only = std::optional<std::set<std::string>>;

std::vector<std::string> keptColumns(const Json& row, const Only& only) {
    std::vector<std::string> kept{"created_at"};
    if (!only || !row.is_object()) return kept;
    for (auto column = row.begin(); column != row.end(); ++column)
        if (!only->contains(column.key()))
            kept.push_back(column.key() == "category" ? "category_id"
                           : column.key() == "unit"   ? "unit_id"
                                                      : column.key());
    return kept;
}

void applyProduct(Connection& db, const std::string& eventId, const Json& state, const Only& only = {},
                  bool children = true) {
    Json product = state["product"];
    const std::string id = text(product, "id");
    settleCodes(db, eventId, product);
    // Stock is opening plus movements: the row's own figure is never copied.
    product.erase("current_stock");
    upsert(db, "products", "id", product, keptColumns(product, only));
    // The child rows follow the product unless this till changed it since.
    if (!children) return;
    replaceChildren(db, "product_characteristic_values", "product_id", id, state["values"]);
    replaceChildren(db, "product_characteristic_options", "product_id", id, state["options"]);
}

void applyCharacteristic(Connection& db, const Json& state, const Only& only = {}, bool children = true) {
    const std::string id = text(state["characteristic"], "id");
    upsert(db, "characteristics", "id", state["characteristic"], keptColumns(state["characteristic"], only));
    if (!children) return;
    if (state["options"].is_array())
        for (const Json& option : state["options"]) upsert(db, "characteristic_options", "id", option);
    // Assignments are keyed by category: this file's rows of the characteristic become the event's.
    CachedStatement clear(db, "DELETE FROM category_characteristics WHERE characteristic_id = ?");
    clear.bind(1, id);
    clear.exec();
    if (state["categories"].is_array()) {
        for (Json link : state["categories"]) {
            link["category_id"] = localKey(db, "categories", link["category"]);
            link.erase("category");
            if (link.contains("id") && link["id"].is_null()) link.erase("id");
            std::vector<Column> used;
            for (const Column& column : columnsOf(db, "category_characteristics"))
                if (link.contains(column.name)) used.push_back(column);
            std::string names, marks;
            for (const Column& column : used) {
                names += (names.empty() ? "" : ", ") + column.name;
                marks += marks.empty() ? "?" : ", ?";
            }
            CachedStatement insert(
                db, "INSERT OR REPLACE INTO category_characteristics (" + names + ") VALUES (" + marks + ")");
            int index = 1;
            for (const Column& column : used) bindValue(insert, index++, column, link[column.name]);
            insert.exec();
        }
    }
}

// The sale counts in the shift of its till it was made in, while that shift is open here;
// a shift that arrives closed brings its sales along.
void linkShift(Connection& db, const std::string& saleId, const Json& state) {
    const Json& shift = member(state, "shift");
    if (!shift.is_string()) return;
    CachedStatement link(db, "INSERT INTO shift_sales (sale_id, shift_id) SELECT ?1, ?2 WHERE NOT EXISTS (SELECT 1 "
                             "FROM shift_sales WHERE sale_id = ?1) AND EXISTS (SELECT 1 FROM shifts WHERE id = ?2 "
                             "AND closed_at IS NULL)");
    link.bind(1, saleId);
    link.bind(2, shift.get<std::string>());
    link.exec();
}

// A shift of the event's till as that till left it; its rows only grow while it is open and
// never change once it closed, as on that till. So what it recorded goes in while it is
// still open here, and the close comes last. This till's own open shift is never touched:
// each till's shift is its own row.
void applyShift(Connection& db, const Json& state) {
    const Json& shift = member(state, "shift");
    const std::string id = text(shift, "id");
    CachedStatement stored(db, "SELECT closed_at IS NOT NULL FROM shifts WHERE id = ?");
    stored.bind(1, id);
    const bool known = stored.executeStep();
    const bool closedHere = known && stored.getColumn(0).getInt() != 0;
    stored.reset();
    if (closedHere) return;
    if (!known) {
        Json opened = shift;
        for (const char* column :
             {"closed_at", "closed_by", "counted_cash", "expected_cash", "difference", "close_note", "denominations"})
            if (opened.contains(column)) opened[column] = nullptr;
        if (opened.contains("closed_by_admin")) opened["closed_by_admin"] = "0";
        insertAbsent(db, "shifts", "id", opened);
    }
    if (member(state, "movements").is_array())
        for (const Json& movement : state["movements"]) insertAbsent(db, "shift_cash_movements", "id", movement);
    if (member(state, "sales").is_array())
        for (const Json& sale : state["sales"]) insertAbsent(db, "shift_sales", "sale_id", sale);
    if (member(state, "refunds").is_array()) {
        // Refunds have no key of their own beyond this file: the shift's list only grows, so
        // those past the ones stored here are the new ones.
        CachedStatement count(db, "SELECT count(*) FROM shift_refunds WHERE shift_id = ?");
        count.bind(1, id);
        count.executeStep();
        const std::size_t held = static_cast<std::size_t>(count.getColumn(0).getInt64());
        for (std::size_t i = held; i < state["refunds"].size(); ++i) {
            Json refund = state["refunds"][i];
            refund.erase("id");
            upsert(db, "shift_refunds", "id", refund);
        }
    }
    if (!member(shift, "closed_at").is_null()) upsert(db, "shifts", "id", shift);
    if (member(state, "z_report").is_object()) insertAbsent(db, "z_reports", "shift_id", state["z_report"]);
}

// A row that something here still refers to stays: the reference would break.
void removeUnused(Connection& db, const std::string& sql, const std::string& key) {
    CachedStatement remove(db, sql);
    remove.bind(1, key);
    remove.exec();
}

// The product as this file holds it, with its stock: what a deleted product comes back as.
Json localProduct(Connection& db, const std::string& id) {
    Json state;
    state["product"] = RowState::one(db.sql, "products", "id", id);
    state["values"] = RowState::many(db.sql, "product_characteristic_values", "product_id", id);
    state["options"] = RowState::many(db.sql, "product_characteristic_options", "product_id", id);
    return state;
}

void applyCatalogue(Connection& db, const std::string& eventId, const std::string& entity, const std::string& op,
                    const std::string& uid, const Json& state, const Only& only = {}, bool children = true) {
    const bool gone = op == "delete";
    if (entity == "product") {
        if (gone) {
            const Json last = localProduct(db, uid);
            removeUnused(db,
                         "DELETE FROM products WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM sale_items WHERE "
                         "product_id = ?1) AND NOT EXISTS (SELECT 1 FROM stock_entry_items WHERE product_id = ?1) "
                         "AND NOT EXISTS (SELECT 1 FROM stock_adjustment_items WHERE product_id = ?1) AND NOT EXISTS "
                         "(SELECT 1 FROM sale_refund_items WHERE product_id = ?1)",
                         uid);
            if (db.getChanges() > 0) {
                CachedStatement keep(db, "INSERT OR REPLACE INTO sync_tombstones (entity, uid, state) "
                                         "VALUES ('product', ?, ?)");
                keep.bind(1, uid);
                keep.bind(2, last.dump());
                keep.exec();
            }
        } else {
            applyProduct(db, eventId, state, only, children);
        }
    } else if (entity == "category" || entity == "unit") {
        const std::string table = entity == "category" ? "categories" : "units";
        if (gone) {
            removeUnused(db,
                         "DELETE FROM " + table + " WHERE uid = ?1 AND NOT EXISTS (SELECT 1 FROM products WHERE " +
                             entity + "_id = " + table + ".id)",
                         uid);
        } else {
            Json row = state;
            row.erase("id");
            upsert(db, table, "uid", row, keptColumns(row, only));
        }
    } else if (entity == "supplier") {
        if (gone)
            removeUnused(db,
                         "DELETE FROM suppliers WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM stock_entries WHERE "
                         "supplier_id = ?1)",
                         uid);
        else
            upsert(db, "suppliers", "id", state, keptColumns(state, only));
    } else if (entity == "characteristic") {
        applyCharacteristic(db, state, only, children);
    } else if (entity == "settings") {
        upsert(db, "settings", "id", state, only ? keptColumns(state, only) : std::vector<std::string>{});
    } else {
        throw NewerVersion("Unknown event entity " + entity + ".");
    }
}

// A product another till deleted while this event's till still sold, received or counted it
// comes back as this file last held it (its stock too), so the document applies and stock
// stays the sum of every movement. Its last state is the tombstone the delete left here, or
// this till's own delete event.
void bringBackProducts(Connection& db, const std::string& eventId, const Json& payload) {
    std::set<std::string> named;
    const auto collect = [&named](const Json& rows, const char* column) {
        if (!rows.is_array()) return;
        for (const Json& row : rows)
            if (row.is_object() && row.contains(column) && row[column].is_string())
                named.insert(row[column].get<std::string>());
    };
    collect(member(payload, "movements"), "product");
    const Json& state = member(payload, "state");
    collect(member(state, "items"), "product_id");
    if (member(state, "refunds").is_array())
        for (const Json& refund : state["refunds"]) collect(member(refund, "items"), "product_id");
    for (const std::string& id : named) {
        CachedStatement present(db, "SELECT 1 FROM products WHERE id = ?");
        present.bind(1, id);
        if (present.executeStep()) continue;
        CachedStatement last(db, "SELECT state FROM sync_tombstones WHERE entity = 'product' AND uid = ?1 "
                                 "UNION ALL SELECT * FROM (SELECT json_extract(payload, '$.state') FROM "
                                 "outbox_events WHERE kind = 'product.delete' AND json_extract(payload, '$.uid') = "
                                 "?1 ORDER BY till_seq DESC LIMIT 1) LIMIT 1");
        last.bind(1, id);
        if (!last.executeStep()) continue;
        const Json kept = Json::parse(last.getColumn(0).getString());
        last.reset();
        if (!member(kept, "product").is_object()) continue;
        applyProduct(db, eventId, kept);
        CachedStatement stock(db, "UPDATE products SET current_stock = ? WHERE id = ?");
        stock.bind(
            1, std::stod(textOr(kept["product"], "current_stock").empty() ? std::string("0")
                                                                          : textOr(kept["product"], "current_stock")));
        stock.bind(2, id);
        stock.exec();
        CachedStatement forget(db, "DELETE FROM sync_tombstones WHERE entity = 'product' AND uid = ?");
        forget.bind(1, id);
        forget.exec();
        noteProblem(db, eventId, "product_back", id, Json{{"name", textOr(kept["product"], "name")}});
    }
}

// Whether this till changed the same row after the event in the server's order, or has a
// change of it not sent yet: that change wins, here as everywhere once it arrives.
// A sale and its refunds are one row here, named by the sale's id in their state.
bool laterHere(Connection& db, const std::string& entity, const std::string& uid, std::int64_t serverSeq) {
    const bool sale = entity == "sale" || entity == "refund";
    CachedStatement later(db, sale ? "SELECT 1 FROM outbox_events WHERE (kind LIKE 'sale.%' OR kind LIKE 'refund.%') "
                                     "AND json_extract(payload, '$.state.sale.id') = ?2 AND "
                                     "(server_seq IS NULL OR server_seq > ?3) LIMIT 1"
                                   : "SELECT 1 FROM outbox_events WHERE kind LIKE ?1 || '.%' AND "
                                     "json_extract(payload, '$.uid') = ?2 AND "
                                     "(server_seq IS NULL OR server_seq > ?3) LIMIT 1");
    if (!sale) later.bind(1, entity);
    later.bind(2, uid);
    later.bind(3, static_cast<int64_t>(serverSeq));
    return later.executeStep();
}

// The changes of this till to the same catalogue or settings row after the event in the
// server's order, or not sent yet: the columns they changed (all, `every`, when one of them
// names none: an older event or a delete) and the last of them.
struct LaterChanges {
    bool any = false;
    bool every = false;
    std::set<std::string> columns;
    std::string lastEvent;
};

LaterChanges laterChanges(Connection& db, const std::string& entity, const std::string& uid, std::int64_t serverSeq) {
    CachedStatement later(
        db, "SELECT event_id, json_extract(payload, '$.changed') FROM outbox_events WHERE kind LIKE ?1 || '.%' "
            "AND json_extract(payload, '$.uid') = ?2 AND (server_seq IS NULL OR server_seq > ?3) "
            "ORDER BY till_seq");
    later.bind(1, entity);
    later.bind(2, uid);
    later.bind(3, static_cast<int64_t>(serverSeq));
    LaterChanges found;
    while (later.executeStep()) {
        found.any = true;
        found.lastEvent = later.getColumn(0).getString();
        if (later.getColumn(1).isNull()) {
            found.every = true;
            continue;
        }
        const Json changed = Json::parse(later.getColumn(1).getString());
        if (!changed.is_array()) found.every = true;
        for (const Json& column : changed)
            if (column.is_string()) found.columns.insert(column.get<std::string>());
    }
    return found;
}

// A catalogue or settings event takes only the columns it changed ("changed"; every column
// it carries when it names none), less those a later change of this till changed: a rename
// on one till and a new price on another both stay. A field both changed to different
// values keeps this till's later one, and the shop is told.
void mergeCatalogue(Connection& db, const Event& event, const std::string& entity, const std::string& op,
                    const std::string& uid, const Json& payload) {
    const Json& state = member(payload, "state");
    const LaterChanges later = laterChanges(db, entity, uid, event.serverSeq);
    if (later.every || (later.any && op == "delete")) return;
    if (op == "delete") {
        applyCatalogue(db, event.eventId, entity, op, uid, state);
        return;
    }
    const Json& row = entity == "product"          ? member(state, "product")
                      : entity == "characteristic" ? member(state, "characteristic")
                                                   : state;
    if (!row.is_object()) return;
    std::set<std::string> only;
    const Json& changed = member(payload, "changed");
    for (auto column = row.begin(); column != row.end(); ++column)
        if (!changed.is_array() || std::find(changed.begin(), changed.end(), Json(column.key())) != changed.end())
            only.insert(column.key());
    std::set<std::string> both;
    for (const std::string& column : later.columns)
        if (only.erase(column) > 0) both.insert(column);
    if (!both.empty()) {
        static const std::map<std::string, std::pair<const char*, const char*>> stored{
            {"product", {"products", "id"}},
            {"category", {"categories", "uid"}},
            {"unit", {"units", "uid"}},
            {"supplier", {"suppliers", "id"}},
            {"characteristic", {"characteristics", "id"}},
            {"settings", {"settings", "id"}}};
        const auto table = stored.find(entity);
        const Json here = table == stored.end()
                              ? Json()
                              : Json(RowState::one(db.sql, table->second.first, table->second.second, uid));
        Json fields = Json::array();
        for (const std::string& column : both)
            // When a row was last changed is no choice the shop makes.
            if (column != "updated_at" && here.is_object() && member(here, column.c_str()) != row[column])
                fields.push_back(column);
        if (!fields.empty())
            noteProblem(db, event.eventId, "field_conflict", uid,
                        Json{{"entity", entity}, {"fields", fields}, {"kept", later.lastEvent}});
    }
    if (only.empty() && later.any) return;
    applyCatalogue(db, event.eventId, entity, op, uid, state, only, !later.any);
}

}  // namespace

Applier::Applier(SQLite::Database& db, std::string version)
    : connection_(std::make_unique<Connection>(
          db, version.empty() ? QCoreApplication::applicationVersion().toStdString() : std::move(version))) {}

Applier::~Applier() = default;

bool applyEvent(SQLite::Database& db, const Event& event) { return Applier(db).apply(event); }

bool Applier::apply(const Event& event) {
    Connection& db = *connection_;
    db.checkSchema();
    {
        CachedStatement seen(db, "SELECT 1 FROM applied_events WHERE event_id = ?1 UNION ALL "
                                 "SELECT 1 FROM outbox_events WHERE event_id = ?1 LIMIT 1");
        seen.bind(1, event.eventId);
        if (seen.executeStep()) return false;
    }
    db.provided.clear();
    const Json payload = Json::parse(event.payload);
    const std::string entity = text(payload, "entity");
    const std::string op = text(payload, "op");
    const std::string uid = text(payload, "uid");
    static const std::set<std::string> known{
        "sale",      "refund",  "stock_receipt", "adjustment", "shift",    "purchase_order", "tax_document",
        "e_receipt", "product", "category",      "unit",       "supplier", "characteristic", "settings"};
    if (!known.contains(entity)) throw NewerVersion("Unknown event entity " + entity + ".");
    const Json& state = member(payload, "state");
    requireParts(entity, op, state);
    const bool sale = entity == "sale" || entity == "refund";
    const std::string row = entity + ":" + (sale ? text(member(state, "sale"), "id") : uid);
    const std::string rowKey = sale ? "sale:" + row.substr(entity.size() + 1) : row;

    ensureSyncTables(db);
    {
        // An event of a row waits behind an earlier one of the same row still waiting.
        CachedStatement earlier(db,
                                "SELECT 1 FROM sync_parked WHERE row_key = ? AND reason = 'waiting' AND server_seq < ? "
                                "LIMIT 1");
        earlier.bind(1, rowKey);
        earlier.bind(2, static_cast<int64_t>(event.serverSeq));
        if (earlier.executeStep()) throw Waiting("row:" + rowKey, rowKey);
    }
    if (entity == "sale" || entity == "refund" || entity == "stock_receipt" || entity == "adjustment")
        bringBackProducts(db, event.eventId, payload);
    if (const std::string need = missingParent(db, parentsOf(entity, op, payload)); !need.empty())
        throw Waiting(need, rowKey);

    if (entity == "sale" || entity == "refund") {
        const std::string saleId = text(state["sale"], "id");
        if (entity == "refund") checkRefundsAtOnce(db, event, saleId, uid, state);
        if (!laterHere(db, entity, saleId, event.serverSeq))
            applySale(db, state);
        else
            keepRefunds(db, state);
        linkShift(db, saleId, state);
    } else if (entity == "stock_receipt") {
        if (op == "delete") {
            CachedStatement remove(db, "DELETE FROM stock_entries WHERE id = ?");
            remove.bind(1, uid);
            remove.exec();
        } else {
            upsert(db, "stock_entries", "id", state["receipt"]);
            replaceChildren(db, "stock_entry_items", "stock_entry_id", uid, state["items"]);
            // A receipt sets its products' cost to what it paid, the later line winning, as
            // on the till that recorded it.
            CachedStatement cost(db, "UPDATE products SET cost_price = ? WHERE id = ?");
            if (state["items"].is_array())
                for (const Json& item : state["items"]) {
                    cost.bind(1, std::stod(text(item, "cost_price")));
                    cost.bind(2, text(item, "product_id"));
                    cost.exec();
                    cost.reset();
                }
        }
    } else if (entity == "adjustment") {
        upsert(db, "stock_adjustments", "id", state["adjustment"]);
        replaceChildren(db, "stock_adjustment_items", "stock_adjustment_id", uid, state["items"]);
    } else if (entity == "shift") {
        applyShift(db, state);
    } else if (entity == "purchase_order") {
        // The order as its last write left it, unless this till changed it since.
        if (!laterHere(db, entity, uid, event.serverSeq)) {
            upsert(db, "purchase_orders", "id", state["order"]);
            replaceChildren(db, "purchase_order_lines", "purchase_order_id", uid, state["lines"]);
        }
    } else if (entity == "tax_document" || entity == "e_receipt") {
        // Another till's issued document: the server holds it, and this till's journal stays
        // its own chain.
    } else {
        mergeCatalogue(db, event, entity, op, uid, payload);
    }

    // Stock only ever moves by the event's own deltas, added to what is stored.
    if (payload.contains("movements") && payload["movements"].is_array()) {
        CachedStatement move(db, "UPDATE products SET current_stock = current_stock + ? WHERE id = ?");
        for (const Json& movement : payload["movements"]) {
            const double delta = std::stod(text(movement, "delta"));
            move.bind(1, delta);
            move.bind(2, text(movement, "product"));
            if (move.exec() != 1) throw std::runtime_error("A stock movement names a missing product.");
            move.reset();
        }
    }

    // What was applied moves no stock of this till's next event.
    // (A connection that has not recorded stock changes yet has no such table.)
    CachedStatement recording(db, "SELECT 1 FROM temp.sqlite_master WHERE name = 'stock_moves'");
    if (recording.executeStep()) {
        CachedStatement forget(db, "DELETE FROM temp.stock_moves");
        forget.exec();
    }
    // Nor is what it changed of a row a change of this till's next event.
    CachedStatement capturing(db, "SELECT 1 FROM temp.sqlite_master WHERE name = 'rows_before'");
    if (capturing.executeStep()) {
        CachedStatement forget(db, "DELETE FROM temp.rows_before");
        forget.exec();
    }
    CachedStatement done(db, "INSERT INTO applied_events (event_id, server_seq) VALUES (?, ?)");
    done.bind(1, event.eventId);
    done.bind(2, static_cast<int64_t>(event.serverSeq));
    done.exec();
    db.provided = providedBy(entity, op, uid, state);
    if (sale) db.provided.push_back("sales:" + rowKey.substr(5));
    db.provided.push_back("row:" + rowKey);
    return true;
}

namespace {

// An event kept back in sync_parked, with why and what it waits for.
void park(Connection& db, const Event& event, const std::string& row, const std::string& waitsFor,
          const std::string& reason, const std::string& detail) {
    CachedStatement keep(
        db, "INSERT OR REPLACE INTO sync_parked (event_id, server_seq, till_id, till_seq, kind, payload, "
            "local_time, row_key, waits_for, reason, version, detail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    keep.bind(1, event.eventId);
    keep.bind(2, static_cast<int64_t>(event.serverSeq));
    keep.bind(3, event.tillId);
    keep.bind(4, static_cast<int64_t>(event.tillSeq));
    keep.bind(5, event.kind);
    keep.bind(6, event.payload);
    keep.bind(7, event.localTime);
    keep.bind(8, row);
    if (waitsFor.empty())
        keep.bind(9);
    else
        keep.bind(9, waitsFor);
    keep.bind(10, reason);
    keep.bind(11, db.version);
    keep.bind(12, detail);
    keep.exec();
}

Event parkedEvent(CachedStatement& row) {
    return Event{row.getColumn(0).getString(), row.getColumn(1).getInt64(),  row.getColumn(2).getString(),
                 row.getColumn(3).getInt64(),  row.getColumn(4).getString(), row.getColumn(5).getString(),
                 row.getColumn(6).getString()};
}

// Errors that a rule of the file raised about the event's rows, not the file itself failing.
bool refusedByRule(const SQLite::Exception& error) {
    const int code = error.getErrorCode() & 0xff;
    return code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH || code == SQLITE_TOOBIG || code == SQLITE_RANGE;
}

}  // namespace

Outcome Applier::take(const Event& event) {
    Connection& db = *connection_;
    db.checkSchema();
    ensureSyncTables(db);
    std::vector<std::string> freed;
    const auto once = [&db, &freed, this](const Event& one) {
        db.exec("SAVEPOINT apply_one_event");
        std::string reason, detail;
        try {
            const bool applied = apply(one);
            CachedStatement forget(db, "DELETE FROM sync_parked WHERE event_id = ?");
            forget.bind(1, one.eventId);
            forget.exec();
            db.exec("RELEASE apply_one_event");
            if (applied) freed.insert(freed.end(), db.provided.begin(), db.provided.end());
            return applied ? Outcome::applied : Outcome::skipped;
        } catch (const Waiting& waiting) {
            db.exec("ROLLBACK TO apply_one_event; RELEASE apply_one_event");
            park(db, one, waiting.row, waiting.need, "waiting", waiting.what());
            return Outcome::parked;
        } catch (const NewerVersion& error) {
            reason = "newer_version";
            detail = error.what();
        } catch (const SQLite::Exception& error) {
            if (!refusedByRule(error)) {
                db.exec("ROLLBACK TO apply_one_event; RELEASE apply_one_event");
                throw;
            }
            reason = "refused";
            detail = error.what();
        } catch (const std::bad_alloc&) {
            db.exec("ROLLBACK TO apply_one_event; RELEASE apply_one_event");
            throw;
        } catch (const std::exception& error) {
            reason = "unreadable";
            detail = error.what();
        }
        db.exec("ROLLBACK TO apply_one_event; RELEASE apply_one_event");
        park(db, one, "", "", reason, detail);
        return Outcome::setAside;
    };
    const Outcome outcome = once(event);
    // What the event made frees the events parked for it, in the server's order; what they
    // make frees others in turn.
    while (!freed.empty()) {
        const std::string need = freed.back();
        freed.pop_back();
        std::vector<Event> waiting;
        {
            CachedStatement parked(db, "SELECT event_id, server_seq, till_id, till_seq, kind, payload, local_time FROM "
                                       "sync_parked WHERE waits_for = ? ORDER BY server_seq");
            parked.bind(1, need);
            while (parked.executeStep()) waiting.push_back(parkedEvent(parked));
        }
        for (const Event& one : waiting) once(one);
    }
    return outcome;
}

int Applier::retrySetAside() {
    Connection& db = *connection_;
    db.checkSchema();
    ensureSyncTables(db);
    std::vector<Event> again;
    {
        CachedStatement aside(
            db, "SELECT event_id, server_seq, till_id, till_seq, kind, payload, local_time FROM sync_parked "
                "WHERE reason <> 'waiting' AND version <> ? ORDER BY server_seq");
        aside.bind(1, db.version);
        while (aside.executeStep()) again.push_back(parkedEvent(aside));
    }
    int applied = 0;
    for (const Event& event : again) applied += take(event) == Outcome::applied ? 1 : 0;
    return applied;
}

}  // namespace till_sync
