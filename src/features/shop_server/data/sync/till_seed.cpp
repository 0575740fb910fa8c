#include "features/shop_server/data/sync/till_seed.h"

#include "core/sync/event_id.h"
#include "core/sync/row_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCryptographicHash>
#include <QDateTime>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace shop_server::TillSeed {

namespace {

using Json = nlohmann::ordered_json;

// In the order the rows may refer to each other: a unit before the products and
// characteristics that use it, a product before the documents that name it. A receipt sets
// its products' cost where it is applied, so the products whose cost changed since their
// last receipt go again after the receipts. A shift goes after the sales it counted. The
// documents a sale or refund issued (tax invoices and credit notes, e-receipts) come last: the
// stages are stored by number, so a till that finished under a build without them sends them
// at its next sync.
enum Stage {
    settings,
    units,
    categories,
    suppliers,
    characteristics,
    products,
    receipts,
    costs,
    adjustments,
    sales,
    shifts,
    taxDocuments,
    eReceipts,
    end
};

// Each stage's rows after a rowid, in rowid order: the rowid and the row's key.
const char* const kRows[] = {
    "SELECT rowid, 'settings' FROM settings WHERE rowid > ? ORDER BY rowid LIMIT ?",
    "SELECT rowid, uid FROM units WHERE rowid > ? AND uid IS NOT NULL ORDER BY rowid LIMIT ?",
    "SELECT rowid, uid FROM categories WHERE rowid > ? AND uid IS NOT NULL ORDER BY rowid LIMIT ?",
    "SELECT rowid, id FROM suppliers WHERE rowid > ? ORDER BY rowid LIMIT ?",
    "SELECT rowid, id FROM characteristics WHERE rowid > ? ORDER BY rowid LIMIT ?",
    "SELECT rowid, id FROM products WHERE rowid > ? ORDER BY rowid LIMIT ?",
    "SELECT rowid, id FROM stock_entries WHERE rowid > ? ORDER BY rowid LIMIT ?",
    "SELECT p.rowid, p.id FROM products p WHERE p.rowid > ? AND p.cost_price IS NOT (SELECT i.cost_price FROM "
    "stock_entry_items i JOIN stock_entries e ON e.id = i.stock_entry_id WHERE i.product_id = p.id ORDER BY "
    "e.rowid DESC, i.rowid DESC LIMIT 1) AND EXISTS (SELECT 1 FROM stock_entry_items i WHERE i.product_id = p.id) "
    "ORDER BY p.rowid LIMIT ?",
    "SELECT rowid, id FROM stock_adjustments WHERE rowid > ? AND status <> 'draft' ORDER BY rowid LIMIT ?",
    "SELECT rowid, id FROM sales WHERE rowid > ? ORDER BY rowid LIMIT ?",
    "SELECT rowid, id FROM shifts WHERE rowid > ? ORDER BY rowid LIMIT ?",
    // The journal's own marks of a restore are no documents of the shop.
    "SELECT rowid, uuid FROM tax_documents WHERE rowid > ? AND kind IN ('invoice', 'credit_note') ORDER BY rowid "
    "LIMIT ?",
    "SELECT rowid, uuid FROM eta_receipts WHERE rowid > ? ORDER BY rowid LIMIT ?",
};

// The table a stage reads when it may be missing: the journals are made with their first
// document.
const char* const kOptionalTables[] = {nullptr, nullptr, nullptr, nullptr, nullptr,         nullptr,       nullptr,
                                       nullptr, nullptr, nullptr, nullptr, "tax_documents", "eta_receipts"};

// The entity each stage's events name.
const char* const kEntities[] = {"settings", "unit",          "category", "supplier",   "characteristic",
                                 "product",  "stock_receipt", "product",  "adjustment", "sale",
                                 "shift",    "tax_document",  "e_receipt"};
static_assert(std::size(kRows) == end && std::size(kOptionalTables) == end && std::size(kEntities) == end);

// What this till's own events already describe and the stock they moved, kept on the
// connection and brought up to date from the outbox before each part: a row an event
// describes goes out with that event, and a product's opening is what its events did not move.
void followOutbox(SQLite::Database& db) {
    db.exec("CREATE TEMP TABLE IF NOT EXISTS seed_described (entity TEXT NOT NULL, uid TEXT NOT NULL, "
            "PRIMARY KEY (entity, uid)) WITHOUT ROWID;"
            "CREATE TEMP TABLE IF NOT EXISTS seed_moved (product TEXT PRIMARY KEY, delta REAL NOT NULL) WITHOUT ROWID;"
            "CREATE TEMP TABLE IF NOT EXISTS seed_followed (only_row INTEGER PRIMARY KEY, till_seq INTEGER NOT NULL);"
            "INSERT OR IGNORE INTO temp.seed_followed VALUES (1, 0)");
    const long long followed = db.execAndGet("SELECT till_seq FROM temp.seed_followed").getInt64();
    SQLite::Statement described(
        db,
        "INSERT OR IGNORE INTO temp.seed_described (entity, uid) SELECT "
        "CASE WHEN kind LIKE 'sale.%' OR kind LIKE 'refund.%' THEN 'sale' ELSE substr(kind, 1, instr(kind, '.') - 1) "
        "END, CASE WHEN kind LIKE 'sale.%' OR kind LIKE 'refund.%' THEN json_extract(payload, '$.state.sale.id') "
        "ELSE json_extract(payload, '$.uid') END FROM outbox_events WHERE till_seq > ? AND "
        "json_extract(payload, '$.uid') IS NOT NULL");
    described.bind(1, static_cast<int64_t>(followed));
    described.exec();
    SQLite::Statement moved(db,
                            "INSERT INTO temp.seed_moved (product, delta) SELECT json_extract(m.value, '$.product'), "
                            "TOTAL(CAST(json_extract(m.value, '$.delta') AS REAL)) FROM outbox_events o, "
                            "json_each(o.payload, '$.movements') m WHERE o.till_seq > ? GROUP BY 1 "
                            "ON CONFLICT (product) DO UPDATE SET delta = delta + excluded.delta");
    moved.bind(1, static_cast<int64_t>(followed));
    moved.exec();
    db.exec("UPDATE temp.seed_followed SET till_seq = (SELECT COALESCE(MAX(till_seq), 0) FROM outbox_events)");
}

bool isDescribed(SQLite::Database& db, const std::string& entity, const std::string& uid) {
    SQLite::Statement find(db, "SELECT 1 FROM temp.seed_described WHERE entity = ? AND uid = ?");
    find.bind(1, entity);
    find.bind(2, uid);
    return find.executeStep();
}

Json productState(SQLite::Database& db, const std::string& id) {
    Json state;
    state["product"] = till_sync::RowState::one(db, "products", "id", id);
    state["values"] = till_sync::RowState::many(db, "product_characteristic_values", "product_id", id);
    state["options"] = till_sync::RowState::many(db, "product_characteristic_options", "product_id", id);
    return state;
}

Json stateOf(SQLite::Database& db, Stage stage, const std::string& key) {
    using till_sync::RowState::many;
    using till_sync::RowState::one;
    Json state;
    switch (stage) {
    case settings: return one(db, "settings", "id", "1");
    case units: return one(db, "units", "uid", key);
    case categories: return one(db, "categories", "uid", key);
    case suppliers: return one(db, "suppliers", "id", key);
    case characteristics:
        state["characteristic"] = one(db, "characteristics", "id", key);
        state["options"] = many(db, "characteristic_options", "characteristic_id", key);
        state["categories"] = many(db, "category_characteristics", "characteristic_id", key);
        return state;
    case products:
    case costs: return productState(db, key);
    case receipts:
        state["receipt"] = one(db, "stock_entries", "id", key);
        state["items"] = many(db, "stock_entry_items", "stock_entry_id", key);
        return state;
    case adjustments:
        state["adjustment"] = one(db, "stock_adjustments", "id", key);
        state["items"] = many(db, "stock_adjustment_items", "stock_adjustment_id", key);
        return state;
    case sales: return till_sync::RowState::sale(db, key);
    case shifts: return till_sync::RowState::shift(db, key);
    // As the issuing write's own event carries it.
    case taxDocuments: return one(db, "tax_documents", "uuid", key);
    case eReceipts: return one(db, "eta_receipts", "uuid", key);
    case end: break;
    }
    return state;
}

// The product's stock that none of this till's events moved.
double openingOf(SQLite::Database& db, const std::string& id) {
    SQLite::Statement opening(db, "SELECT p.current_stock - COALESCE((SELECT delta FROM temp.seed_moved WHERE "
                                  "product = p.id), 0) FROM products p WHERE p.id = ?");
    opening.bind(1, id);
    return opening.executeStep() ? opening.getColumn(0).getDouble() : 0;
}

}  // namespace

std::string eventId(const std::string& tillId, const std::string& what, const std::string& key) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromStdString("ambrel seed\n" + tillId + "\n" + what + "\n" + key), QCryptographicHash::Sha256);
    std::array<std::uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(digest[qsizetype(i)]);
    // A UUID of version 8 (made by the program's own rule) and the usual variant.
    bytes[6] = static_cast<std::uint8_t>(0x80 | (bytes[6] & 0x0F));
    bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
    return till_sync::uuidText(bytes);
}

void ensureTable(SQLite::Database& db) {
    if (db.tableExists("sync_seed")) return;
    SQLite::Transaction transaction(db);
    db.exec("CREATE TABLE IF NOT EXISTS sync_seed ("
            " only_row INTEGER PRIMARY KEY CHECK (only_row = 1),"
            " stage INTEGER NOT NULL DEFAULT 0,"
            " after_rowid INTEGER NOT NULL DEFAULT 0,"
            " send_settings INTEGER)");
    // A till that applied other tills' events under an earlier build holds stock they moved:
    // no opening can be told from it, and its rows reached the shop with those builds' sync.
    const bool appliedBefore = db.execAndGet("SELECT EXISTS (SELECT 1 FROM applied_events)").getInt() != 0;
    SQLite::Statement start(db, "INSERT OR IGNORE INTO sync_seed (only_row, stage) VALUES (1, ?)");
    start.bind(1, appliedBefore ? static_cast<int>(end) : 0);
    start.exec();
    transaction.commit();
}

bool done(SQLite::Database& db) {
    return db.execAndGet("SELECT stage FROM sync_seed").getInt() >= static_cast<int>(end);
}

void markDone(SQLite::Database& db) {
    ensureTable(db);
    SQLite::Statement mark(db, "UPDATE sync_seed SET stage = ?, after_rowid = 0");
    mark.bind(1, static_cast<int>(end));
    mark.exec();
}

bool decided(SQLite::Database& db) { return !db.execAndGet("SELECT send_settings FROM sync_seed").isNull(); }

void decide(SQLite::Database& db, bool sendSettings) {
    SQLite::Transaction transaction(db);
    SQLite::Statement store(db, "UPDATE sync_seed SET send_settings = ?");
    store.bind(1, sendSettings ? 1 : 0);
    store.exec();
    // The shop's settings apply over this till's changes made before it joined, which are
    // never sent (the number 0 is no server's).
    if (!sendSettings)
        db.exec("UPDATE outbox_events SET server_seq = 0 WHERE server_seq IS NULL AND kind LIKE 'settings.%'");
    transaction.commit();
}

Part next(SQLite::Database& db, const std::string& tillId, int limit, const Part* previous) {
    Part part;
    {
        SQLite::Statement cursor(db, "SELECT stage, after_rowid, COALESCE(send_settings, 0) FROM sync_seed");
        cursor.executeStep();
        part.stage = previous ? previous->stage : cursor.getColumn(0).getInt();
        part.after = previous ? previous->after : cursor.getColumn(1).getInt64();
        if (part.stage == settings && cursor.getColumn(2).getInt() == 0) part.stage = units;
    }
    part.finished = part.stage >= end;
    if (part.finished) return part;
    followOutbox(db);
    const std::string now = QDateTime::currentDateTime()
                                .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                .toString(Qt::ISODateWithMs)
                                .toStdString();
    while (part.stage < end && static_cast<int>(part.events.size()) < limit) {
        const auto stage = static_cast<Stage>(part.stage);
        std::vector<std::pair<long long, std::string>> rows;
        if (kOptionalTables[stage] == nullptr || db.tableExists(kOptionalTables[stage])) {
            SQLite::Statement read(db, kRows[stage]);
            read.bind(1, static_cast<int64_t>(part.after));
            read.bind(2, limit - static_cast<int>(part.events.size()));
            while (read.executeStep()) rows.emplace_back(read.getColumn(0).getInt64(), read.getColumn(1).getString());
        }
        if (rows.empty()) {
            ++part.stage;
            part.after = 0;
            continue;
        }
        const std::string entity = kEntities[stage];
        const std::string op = stage == taxDocuments || stage == eReceipts ? "issue" : "upsert";
        for (const auto& [rowid, key] : rows) {
            part.after = rowid;
            // Products always go: their openings are what no event moved. So do the settings: a
            // first start writes them without an event, and this till's own changes follow.
            if (stage != products && stage != costs && stage != settings && isDescribed(db, entity, key)) continue;
            Json payload;
            payload["entity"] = entity;
            payload["op"] = op;
            payload["uid"] = key;
            payload["state"] = stateOf(db, stage, key);
            payload["movements"] = Json::array();
            if (stage == products) {
                const double opening = openingOf(db, key);
                if (std::abs(opening) > 1e-9)
                    payload["movements"].push_back(
                        {{"product", key}, {"delta", till_sync::RowState::decimal(opening)}});
            }
            part.events.push_back({{"till_seq", 0},
                                   {"event_id", eventId(tillId, stage == costs ? "product cost" : entity, key)},
                                   {"till_id", tillId},
                                   {"kind", entity + "." + op},
                                   {"payload", payload.dump()},
                                   {"local_time", now}});
        }
    }
    part.finished = part.stage >= end;
    return part;
}

void confirm(SQLite::Database& db, const Part& part, const std::vector<std::pair<std::string, long long>>& numbers) {
    SQLite::Transaction transaction(db);
    SQLite::Statement applied(db, "INSERT OR IGNORE INTO applied_events (event_id, server_seq) VALUES (?, ?)");
    for (const auto& [id, serverSeq] : numbers) {
        applied.bind(1, id);
        applied.bind(2, static_cast<int64_t>(serverSeq));
        applied.exec();
        applied.reset();
    }
    SQLite::Statement cursor(db, "UPDATE sync_seed SET stage = ?, after_rowid = ?");
    cursor.bind(1, part.stage);
    cursor.bind(2, static_cast<int64_t>(part.after));
    cursor.exec();
    transaction.commit();
}

}  // namespace shop_server::TillSeed
