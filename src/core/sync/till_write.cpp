#include "core/sync/till_write.h"

#include "core/database/bound_statement.h"
#include "core/database/issued_numbers_file.h"
#include "core/sync/event_id.h"
#include "core/sync/events_written.h"
#include "core/sync/row_state.h"
#include "core/sync/write_notice.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace till_sync {

namespace {

// The next numbers' keys in the copy beside the file, which also names the till it counts for:
// {"adjustment": next, "event": next, …, "till_id": "…"}.
const char* const kSeriesKeys[] = {"event", "sale", "refund", "receipt", "adjustment", "purchase_order"};
const char* const kOwnerKey = "till_id";
// The numbers of a write kept before it commits, dropped once they are kept as given: left
// behind only by a write that never confirmed them.
const char* const kReservedKey = "reserved";
const char* const kNotWritten = "The till's counters could not be written.";

IssuedNumbersFile::Owner ownerOf(const std::string& tillId) {
    return {QLatin1String(kOwnerKey), QString::fromStdString(tillId)};
}

const char* const kReadTill =
    "SELECT till_id, till_code, next_event_seq, next_sale_number, next_refund_number, next_receipt_number, "
    "next_adjustment_number, next_order_number FROM till WHERE id = 1";
const char* const kWriteTill =
    "UPDATE till SET next_event_seq = ?, next_sale_number = ?, next_refund_number = ?, next_receipt_number = ?, "
    "next_adjustment_number = ?, next_order_number = ? WHERE id = 1";
const char* const kTookPart =
    "SELECT 1 FROM till WHERE id = 1 AND (joined <> 0 OR EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' "
    "AND name = 'sync_shop') OR EXISTS (SELECT 1 FROM outbox_events WHERE server_seq IS NOT NULL))";
const char* const kInsertEvent =
    "INSERT INTO outbox_events (till_seq, event_id, till_id, kind, payload, local_time) VALUES (?, ?, ?, ?, ?, ?)";
const char* const kReadMoves =
    "SELECT product_id, TOTAL(delta) FROM temp.stock_moves GROUP BY product_id ORDER BY MIN(rowid)";
const char* const kClearMoves = "DELETE FROM temp.stock_moves";
const char* const kClearRowsBefore = "DELETE FROM temp.rows_before";

// The cached statement when a service is given, else one of its own.
std::unique_ptr<BoundStatement> statement(SQLite::Database& db, DatabaseService* service, const char* sql) {
    if (service) return std::make_unique<BoundStatement>(*service, QString::fromLatin1(sql));
    return std::make_unique<BoundStatement>(db, QString::fromLatin1(sql));
}

std::atomic<bool> eventsOn{true};

std::mutex clockMutex;
std::function<QDateTime()> clock;

std::string localTime() {
    const QDateTime now = [] {
        const std::lock_guard lock(clockMutex);
        return clock ? clock() : QDateTime::currentDateTime();
    }();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

void setLocalClock(std::function<QDateTime()> newClock) {
    const std::lock_guard lock(clockMutex);
    clock = std::move(newClock);
}

namespace {

// The catalogue's and the settings' main rows, by the column their events name them by.
struct Tracked {
    const char* entity;
    const char* table;
    const char* key;
};
constexpr Tracked kTracked[] = {
    {"product", "products", "id"},   {"category", "categories", "uid"},           {"unit", "units", "uid"},
    {"supplier", "suppliers", "id"}, {"characteristic", "characteristics", "id"}, {"settings", "settings", "id"}};

// Each tracked row as it was before its first change since the last event: what the next
// event's "changed" is found against.
void captureRowsBefore(SQLite::Database& db) {
    db.exec("CREATE TEMP TABLE IF NOT EXISTS rows_before (tbl TEXT NOT NULL, key TEXT NOT NULL, row TEXT NOT NULL, "
            "PRIMARY KEY (tbl, key))");
    for (const Tracked& tracked : kTracked) {
        SQLite::Statement columns(db, "SELECT name FROM pragma_table_info(?)");
        columns.bind(1, tracked.table);
        std::string object, watched;
        while (columns.executeStep()) {
            const std::string name = columns.getColumn(0).getString();
            object += (object.empty() ? "'" : ", '") + name + "', OLD." + name;
            // A sale's or a receipt's stock change (with its time) is no change of the product's row.
            if (name != "current_stock" && name != "updated_at") watched += (watched.empty() ? "" : ", ") + name;
        }
        if (object.empty()) continue;
        db.exec(std::string("CREATE TEMP TRIGGER IF NOT EXISTS trg_rows_before_") + tracked.table +
                " BEFORE UPDATE OF " + watched + " ON main." + tracked.table +
                " BEGIN INSERT OR IGNORE INTO rows_before VALUES ('" + tracked.table + "', OLD." + tracked.key +
                ", json_object(" + object + ")); END");
    }
}

// A stored value as RowState writes it.
nlohmann::ordered_json asState(SQLite::Database& db, const std::string& name, const nlohmann::json& value) {
    if (value.is_null()) return nullptr;
    if ((name == "category_id" || name == "unit_id") && value.is_number_integer()) {
        SQLite::Statement uid(db, name == "category_id" ? "SELECT uid FROM categories WHERE id = ?"
                                                        : "SELECT uid FROM units WHERE id = ?");
        uid.bind(1, value.get<int64_t>());
        if (!uid.executeStep() || uid.getColumn(0).isNull()) return nullptr;
        return uid.getColumn(0).getString();
    }
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number()) return RowState::decimal(value.get<double>());
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

const Tracked* trackedOf(const std::string& entity) {
    for (const Tracked& tracked : kTracked)
        if (entity == tracked.entity) return &tracked;
    return nullptr;
}

// The columns of the entity's main row the write changed, against the row as the capture kept
// it; every column of a row the write made.
nlohmann::ordered_json changedColumns(SQLite::Database& db, const Tracked& tracked, const nlohmann::ordered_json& state,
                                      bool& found) {
    const nlohmann::ordered_json& row = tracked.entity == std::string("product")          ? state["product"]
                                        : tracked.entity == std::string("characteristic") ? state["characteristic"]
                                                                                          : state;
    nlohmann::ordered_json changed = nlohmann::ordered_json::array();
    if (!row.is_object()) return changed;
    nlohmann::json before;
    found = false;
    const auto key = row.find(tracked.key);
    try {
        SQLite::Statement read(db, "SELECT row FROM temp.rows_before WHERE tbl = ? AND key = ?");
        read.bind(1, tracked.table);
        read.bind(2, key != row.end() && key->is_string() ? key->get<std::string>() : std::string());
        if (read.executeStep()) {
            before = nlohmann::json::parse(read.getColumn(0).getString());
            found = true;
        }
        db.exec("DELETE FROM temp.rows_before");
    } catch (const SQLite::Exception&) {
        // A connection set up before the capture existed records from its next write on.
        captureRowsBefore(db);
    }
    for (auto column = row.begin(); column != row.end(); ++column) {
        if (column.key() == "current_stock") continue;
        const std::string stored = column.key() == "category" ? "category_id"
                                   : column.key() == "unit"   ? "unit_id"
                                                              : column.key();
        if (!found || !before.contains(stored) || asState(db, stored, before[stored]) != column.value())
            changed.push_back(column.key());
    }
    return changed;
}

}  // namespace

void captureStockMoves(SQLite::Database& db) {
    captureRowsBefore(db);
    db.exec("CREATE TEMP TABLE IF NOT EXISTS stock_moves (product_id TEXT NOT NULL, delta REAL NOT NULL)");
    db.exec("CREATE TEMP TRIGGER IF NOT EXISTS trg_stock_moves_update AFTER UPDATE OF current_stock ON main.products "
            "WHEN NEW.current_stock IS NOT OLD.current_stock BEGIN "
            "INSERT INTO stock_moves VALUES (NEW.id, NEW.current_stock - OLD.current_stock); END");
    db.exec("CREATE TEMP TRIGGER IF NOT EXISTS trg_stock_moves_insert AFTER INSERT ON main.products "
            "WHEN NEW.current_stock <> 0 BEGIN INSERT INTO stock_moves VALUES (NEW.id, NEW.current_stock); END");
}

std::string TillWrite::nextNumbersPath(const std::string& databasePath) {
    return IssuedNumbersFile::tillNextNumbersPath(databasePath).toStdString();
}

void TillWrite::keepNextNumbers(SQLite::Database& db) {
    std::string tillId;
    QList<std::pair<QStringList, qint64>> nextNumbers;
    {
        SQLite::Statement read(db, kReadTill);
        if (!read.executeStep()) return;
        tillId = read.getColumn(0).getString();
        for (size_t i = 0; i < std::size(kSeriesKeys); ++i)
            nextNumbers.append({QStringList{QLatin1String(kSeriesKeys[i])}, read.getColumn(int(i) + 2).getInt64()});
    }
    IssuedNumbersFile::raise(QString::fromStdString(nextNumbersPath(db.getFilename())), nextNumbers, kNotWritten,
                             ownerOf(tillId));
}

std::string TillWrite::format(const std::string& code, std::int64_t number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(number));
    return code + "-" + digits;
}

TillWrite::TillWrite(SQLite::Database& db, DatabaseService* service) : db_(db), service_(service) {
    {
        const auto read = statement(db_, service_, kReadTill);
        if (!(*read)->executeStep()) throw std::runtime_error("This file has no till.");
        tillId_ = (*read)->getColumn(0).getString();
        tillCode_ = (*read)->getColumn(1).getString();
        for (size_t i = 0; i < next_.size(); ++i) next_[i] = (*read)->getColumn(static_cast<int>(i) + 2).getInt64();
    }
    // A restored older file continues past every number the copy outside it knows, those of a
    // write that may have committed in the lost newer file included. In a file that is no older
    // copy, numbers kept only as reserved are a write killed before its commit: given again.
    QList<QStringList> keys;
    for (const char* key : kSeriesKeys) keys << QStringList{QLatin1String(key)};
    for (const char* key : kSeriesKeys) keys << QStringList{QLatin1String(kReservedKey), QLatin1String(key)};
    const QString nextNumbers = QString::fromStdString(nextNumbersPath(db_.getFilename()));
    if (const auto kept = IssuedNumbersFile::readHeld(nextNumbers, keys, ownerOf(tillId_))) {
        bool older = false;
        for (size_t i = 0; i < next_.size(); ++i) older = older || next_[i] < (*kept)[qsizetype(i)];
        for (size_t i = 0; i < next_.size(); ++i) {
            next_[i] = std::max(next_[i], std::int64_t((*kept)[qsizetype(i)]));
            if (older) next_[i] = std::max(next_[i], std::int64_t((*kept)[qsizetype(i + next_.size())]));
        }
    } else if (!nextNumbers.isEmpty()) {
        // Without a copy of its own, only a till that never took part in a shop knows that no
        // newer file of it gave numbers past these.
        const auto tookPart = statement(db_, service_, kTookPart);
        sure_ = !(*tookPart)->executeStep();
    }
    try {
        statement(db_, service_, kClearMoves)->operator*().exec();
        // What an earlier write or an applied event changed is no change of this write.
        statement(db_, service_, kClearRowsBefore)->operator*().exec();
    } catch (const SQLite::Exception&) {
        // A connection not opened by the service: it records from here on.
        captureStockMoves(db_);
    }
}

std::string TillWrite::number(Series series) {
    if (!sure_) throw NumbersUnchecked();
    taken_ = true;
    return format(tillCode_, next_[static_cast<size_t>(series) + 1]++);
}

void setEventsWritten(bool written) { eventsOn.store(written); }

bool eventsWritten() { return eventsOn.load(); }

void TillWrite::append(const std::string& entity, const std::string& op, const std::string& uid,
                       nlohmann::ordered_json state) {
    if (!eventsWritten()) return;
    nlohmann::ordered_json movements = nlohmann::ordered_json::array();
    {
        const auto moves = statement(db_, service_, kReadMoves);
        while ((*moves)->executeStep()) {
            const double delta = (*moves)->getColumn(1).getDouble();
            if (delta == 0) continue;
            movements.push_back({{"product", (*moves)->getColumn(0).getString()}, {"delta", RowState::decimal(delta)}});
        }
    }
    statement(db_, service_, kClearMoves)->operator*().exec();
    nlohmann::ordered_json payload;
    payload["entity"] = entity;
    payload["op"] = op;
    payload["uid"] = uid;
    if (const Tracked* tracked = trackedOf(entity); tracked && op != "delete") {
        bool before = false;
        nlohmann::ordered_json changed = changedColumns(db_, *tracked, state, before);
        // Child rows (a product's characteristic values) may have changed alone.
        if (before && changed.empty() && movements.empty() && entity != "product" && entity != "characteristic") return;
        payload["changed"] = std::move(changed);
    }
    payload["state"] = std::move(state);
    payload["movements"] = std::move(movements);

    const auto insert = statement(db_, service_, kInsertEvent);
    (*insert)->bind(1, static_cast<int64_t>(next_[0]++));
    (*insert)->bind(2, newEventId());
    (*insert)->bind(3, tillId_);
    (*insert)->bind(4, entity + "." + op);
    (*insert)->bind(5, payload.dump());
    (*insert)->bind(6, localTime());
    (*insert)->exec();
    taken_ = true;
}

void TillWrite::appendIssued(const std::string& entity, const std::string& uuid) {
    if (uuid.empty()) return;
    const char* table = entity == "tax_document" ? "tax_documents" : entity == "e_receipt" ? "eta_receipts" : nullptr;
    if (!table) throw std::invalid_argument("Not an issued document: " + entity);
    append(entity, "issue", uuid, RowState::one(db_, table, "uuid", uuid));
}

void TillWrite::commit(SQLite::Transaction& transaction) {
    if (taken_ && !sure_) throw NumbersUnchecked();  // its events' sequence
    QList<std::pair<QStringList, qint64>> nextNumbers;
    const QString path = QString::fromStdString(nextNumbersPath(db_.getFilename()));
    if (taken_) {
        QList<std::pair<QStringList, qint64>> reserved;
        for (size_t i = 0; i < next_.size(); ++i) {
            nextNumbers.append({QStringList{QLatin1String(kSeriesKeys[i])}, next_[i]});
            reserved.append({QStringList{QLatin1String(kReservedKey), QLatin1String(kSeriesKeys[i])}, next_[i]});
        }
        // Written at every sale: not waiting for the disk keeps a checkout's cost its own.
        IssuedNumbersFile::raise(path, reserved, kNotWritten, ownerOf(tillId_), IssuedNumbersFile::Write::renamed);
        IssuedNumbersFile::step("till_reserved");
        const auto write = statement(db_, service_, kWriteTill);
        for (size_t i = 0; i < next_.size(); ++i)
            (*write)->bind(static_cast<int>(i) + 1, static_cast<int64_t>(next_[i]));
        (*write)->exec();
    }
    transaction.commit();
    if (taken_) {
        IssuedNumbersFile::step("till_committed");
        try {
            IssuedNumbersFile::raiseAndForget(path, nextNumbers, QLatin1String(kReservedKey), kNotWritten,
                                              ownerOf(tillId_), IssuedNumbersFile::Write::renamed);
        } catch (const std::exception&) {
            // The write is committed; its numbers stay kept as reserved, and the file holds them.
        }
        IssuedNumbersFile::step("till_confirmed");
    }
    // The tax documents' and e-receipts' numbers the write reserved are now issued.
    IssuedNumbersFile::confirm(db_);
    if (taken_) eventsCommitted();
}

}  // namespace till_sync
