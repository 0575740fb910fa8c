#pragma once

#include "core/utils/failure_kind.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

class DatabaseService;

namespace SQLite {
class Database;
class Transaction;
}  // namespace SQLite

namespace till_sync {

// The kinds of document that carry a human number of their till ("T1-000123").
enum class Series { Sale, Refund, Receipt, Adjustment, PurchaseOrder };

// The refusal of a till that cannot be sure of its numbers: a file that took part in a shop
// found without its next numbers' copy beside it (restored on another computer, or a copy of
// another till's file), so a number it gave could be one its lost newer file gave already.
// It numbers nothing until the sync has read its numbers from the shop server.
inline constexpr const char* kNumbersUnchecked =
    "This till's numbers must be checked with the shop server before it can number anything.";
enum class WriteRefusal { numbersUnchecked };
class NumbersUnchecked : public KindedError {
public:
    NumbersUnchecked() : KindedError(WriteRefusal::numbersUnchecked, kNumbersUnchecked) {}
};

// One business write of this till: the numbers it gives its documents and the events it
// appends to the outbox, all inside the write's own SQLite transaction. Made after the
// transaction began; commit() then writes the till's next numbers outside the file, then into
// it, then commits, so a write and its events are stored together or not at all and a
// number once given is never given again, even after an older copy of the file is restored.
// The stock each event moves is what the write changed of products.current_stock, as the
// connection's capture of it recorded since this was made.
class TillWrite {
public:
    // With the service, its statement cache serves the till's statements.
    explicit TillWrite(SQLite::Database& db, DatabaseService* service = nullptr);
    TillWrite(const TillWrite&) = delete;
    TillWrite& operator=(const TillWrite&) = delete;

    const std::string& tillId() const { return tillId_; }
    // The next number of the series, e.g. "T1-000123". Throws NumbersUnchecked when the till
    // cannot be sure of its numbers (as commit() does for a write that appended events).
    std::string number(Series series);
    // Appends the event <entity>.<op> with the entity's uid and state; its movements are the
    // stock changes recorded since the last append (or since this was made).
    void append(const std::string& entity, const std::string& op, const std::string& uid, nlohmann::ordered_json state);
    // The document the write issued, as an event of its own: "tax_document" (an invoice or a
    // credit note of the tax journal) or "e_receipt", op "issue", carrying the journal's row.
    // The server holds every till's documents; no other till puts them in its journal, which
    // is its own chain. Nothing for an empty uuid.
    void appendIssued(const std::string& entity, const std::string& uuid);
    void commit(SQLite::Transaction& transaction);

    // The file beside the database that keeps the next numbers' copy.
    static std::string nextNumbersPath(const std::string& databasePath);
    // Writes the till's next numbers (as the file holds them) to the copy beside it, raising what
    // it keeps. The sync calls it once it has raised them past every number the shop server
    // holds from this till: the till is sure of its numbers again.
    static void keepNextNumbers(SQLite::Database& db);
    // "T1" and 123 → "T1-000123".
    static std::string format(const std::string& code, std::int64_t number);

private:
    SQLite::Database& db_;
    DatabaseService* service_;
    std::string tillId_;
    std::string tillCode_;
    // Next event sequence, then the next number of each series.
    std::array<std::int64_t, 6> next_{};
    bool taken_ = false;
    // False for a till that took part in a shop and has no next numbers' copy of its own.
    bool sure_ = true;
};

// The clock whose local time events carry; empty (the default) is the system's. Tests put a
// till's clock off with it.
void setLocalClock(std::function<QDateTime()> clock);

// Statements that make a connection record its stock changes for TillWrite (a temporary
// table and triggers on products); run on every connection that writes.
void captureStockMoves(SQLite::Database& db);

}  // namespace till_sync
