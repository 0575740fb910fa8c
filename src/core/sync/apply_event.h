#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace SQLite {
class Database;
}

namespace till_sync {

// An event as the shop server hands it back: another till's (or this till's, after a restore).
struct Event {
    std::string eventId;
    std::int64_t serverSeq = 0;
    std::string tillId;
    std::int64_t tillSeq = 0;
    std::string kind;     // "<entity>.<op>"
    std::string payload;  // JSON text: entity, op, uid, state, movements
    std::string localTime;
};

// Makes the event's rows exist here, inside the caller's transaction; false when it was
// applied before or is one of this file's own outbox events (nothing changes then).
// Throws Waiting when a row it names is not here yet (or an earlier event of its row waits).
// Documents (sales, refunds, receipts, adjustments) take the state they carry, so a sale keeps
// the prices it was made at; catalogue and settings rows take it unless a change of this till
// to the same row comes later in the server's order (or is not sent yet): the last change the
// server received wins everywhere. Stock moves only by the event's movements, added to what
// is stored. Throws on a payload it cannot read or a reference it cannot resolve, so the
// caller's transaction, and the batch with it, is rolled back.
bool applyEvent(SQLite::Database& db, const Event& event);

// The event names a row this file does not hold yet: "<table>:<key>" (a category or unit by
// its uid, every other row by its id), or "row:<row>" when an earlier event of its own row
// waits.
struct Waiting : std::runtime_error {
    Waiting(std::string need, std::string row)
        : std::runtime_error("An event waits for " + need + "."), need(std::move(need)), row(std::move(row)) {}
    std::string need;
    std::string row;  // "<entity>:<uid>"; a sale and its refunds are the sale's row
};

// What became of an event handed to Applier::take.
enum class Outcome { applied, skipped, parked, setAside };

// Applies events one after another on one connection as applyEvent does, its statements
// prepared once: for the events of one transaction. It must not outlive the connection.
class Applier {
public:
    // version: the program that sets events aside; empty for the application's own (tests
    // hand another to play a newer program).
    explicit Applier(SQLite::Database& db, std::string version = {});
    ~Applier();
    Applier(const Applier&) = delete;
    Applier& operator=(const Applier&) = delete;

    bool apply(const Event& event);
    // The event in a savepoint of its own, so nothing it does can stop the others: applied;
    // or parked in sync_parked until the row it waits for arrives; or, when it cannot be
    // applied at all, set aside there with the reason ("newer_version": a kind this program
    // does not know, "unreadable": a payload it cannot read, "refused": a rule of this file
    // it breaks) and this program's version. Then the parked events that waited for what it
    // made are taken again. Throws only for the file itself (full, unwritable).
    Outcome take(const Event& event);
    // Takes again, once, the events another version of the program set aside; answers how
    // many it applied.
    int retrySetAside();

    struct Connection;  // the connection with its kept statements

private:
    std::unique_ptr<Connection> connection_;
};

}  // namespace till_sync
