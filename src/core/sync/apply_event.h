#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
// Documents (sales, refunds, receipts, adjustments) take the state they carry, so a sale keeps
// the prices it was made at; catalogue and settings rows take it unless a change of this till
// to the same row comes later in the server's order (or is not sent yet): the last change the
// server received wins everywhere. Stock moves only by the event's movements, added to what
// is stored. Throws on a payload it cannot read or a reference it cannot resolve, so the
// caller's transaction, and the batch with it, is rolled back.
bool applyEvent(SQLite::Database& db, const Event& event);

// Applies events one after another on one connection as applyEvent does, its statements
// prepared once: for the events of one transaction. It must not outlive the connection.
class Applier {
public:
    explicit Applier(SQLite::Database& db);
    ~Applier();
    Applier(const Applier&) = delete;
    Applier& operator=(const Applier&) = delete;

    bool apply(const Event& event);

    struct Connection;  // the connection with its kept statements

private:
    std::unique_ptr<Connection> connection_;
};

}  // namespace till_sync
