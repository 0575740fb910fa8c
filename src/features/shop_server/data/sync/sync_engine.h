#pragma once

#include "features/shop_server/data/server/pg_connection.h"

#include <functional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace shop_server {

// One event as the server holds it, handed to the till's applier.
struct PulledEvent {
    long long serverSeq = 0;
    std::string eventId;
    std::string tillId;
    long long tillSeq = 0;
    std::string kind;
    std::string payload;
    std::string localTime;
};

// Something the sync applied by a choice the shop should check: a sale refunded on two tills
// at once, a code two tills gave to two products, a deleted product another till still sold.
struct SyncNote {
    std::string kind;     // refunds_at_once, refunded_beyond_sale, code_taken, product_back
    std::string subject;  // the product's name, or the sale's id
    std::string detail;   // JSON: what the kind names (numbers, code)
    bool operator==(const SyncNote&) const = default;
};
// Other tills' events this till holds back: those waiting for a row they name ("waiting") and
// those it cannot apply at all ("newer_version": a kind this program does not know;
// "unreadable": a payload it cannot read; "refused": a rule of this file it breaks).
struct SetAsideCount {
    std::string tillCode;
    std::string reason;
    long long count = 0;
    bool operator==(const SetAsideCount&) const = default;
};

// Makes other tills' events exist in the till's database, idempotently, one after another;
// an event it cannot apply yet or at all it keeps aside itself, so the pull goes on.
// Made for each pulled batch inside its transaction, on that transaction's connection, so it
// may keep what it prepared for the batch's events; made once more at the start of each pull,
// when it takes again what an older program set aside.
using BatchApplier = std::function<void(const PulledEvent&)>;
using ApplyEvent = std::function<BatchApplier(SQLite::Database&)>;

// Runs work on the till's database and waits for it, rethrowing its exception: the
// application hands its database worker. The push calls it from two threads at once, so it
// must run one piece of work at a time (the worker does).
using LocalRunner = std::function<void(const std::function<void(SQLite::Database&)>&)>;

// Moves events between the till's database and the shop server, on the calling thread
// (never the window's). The till's tables: `till` (its id and code), `outbox_events` (its
// own events; server_seq NULL until the server's commit is confirmed), and `sync_state`
// (the last server_seq pulled), which this creates when missing.
class SyncEngine {
public:
    struct Options {
        int pushBatch = 500;
        int pullBatch = 2000;
        // A till's first pull from a server (a join: no counter waits on a till that has not
        // taken the shop yet) takes this many events a transaction.
        int joinBatch = 20000;
        // The most page cache a large pull raises the connection's to, in MiB: the pages a
        // batch changes stay in memory until its commit rather than being written twice.
        int pullCacheMiB = 512;
    };
    struct Pass {
        int pushed = 0;
        int pulled = 0;
        long long waiting = 0;  // own events not yet confirmed by the server after the pass
        long long noteCount = 0;
        std::vector<SyncNote> notes;          // the newest few
        std::vector<SetAsideCount> setAside;  // by till and reason
    };

    // Without an applier the engine only pushes.
    SyncEngine(LocalRunner local, ApplyEvent apply, Options options);
    SyncEngine(LocalRunner local, ApplyEvent apply) : SyncEngine(std::move(local), std::move(apply), Options{}) {}

    // Raises the till's next numbers past the highest event sequence and document numbers the
    // server holds from it, so a till restored from an older copy (its next numbers' copy beside
    // the file lost too) never gives one twice, then writes that copy: a till that refused to
    // number anything without it numbers again.
    void catchUpNumbers(PgConnection& server);
    // Catches the numbers up, pushes every unsent event in the till's order, then pulls
    // everything new. Throws
    // ServerError for the server, std::exception for the local file.
    Pass syncOnce(PgConnection& server);
    // Sends the rows the till held before it wrote events first (TillSeed), then its events.
    int push(PgConnection& server);
    // The rows alone; answers how many went out.
    int seed(PgConnection& server);
    int pull(PgConnection& server);
    long long waiting();

    // The till's credential on the shop server, presented with every push.
    std::string tillSecret;

    // Tests only: where an engine given no credential takes one, so that the tests' tills
    // sync as registered tills without each test handing its own. Answers the secret of the
    // till `tillId` (code `tillCode`) on that server.
    using CredentialSource =
        std::function<std::string(PgConnection& server, const std::string& tillId, const std::string& tillCode)>;
    static void setTestCredentialSource(CredentialSource source);

    // Tests cut the connection here: after the server committed a batch, before the till
    // marked it sent.
    std::function<void(PgConnection&)> afterServerCommit;
    // Asked between batches: when it answers true the pass ends there, the rest left for the
    // next one.
    std::function<bool()> stopRequested;
    // After each pulled batch: the events applied in this pull of those the server held past
    // where it began (more, when more arrived meanwhile).
    std::function<void(long long applied, long long total)> pullProgress;

    // Creates the till's sync bookkeeping when missing.
    static void ensureLocalTables(SQLite::Database& db);

private:
    class TotalsAside;
    bool stopping() const { return stopRequested && stopRequested(); }
    std::string secretFor(PgConnection& server, const std::string& tillId, const std::string& tillCode) const;
    int pullBatches(PgConnection& server, TotalsAside& totals);

    LocalRunner local_;
    ApplyEvent apply_;
    Options options_;
};

}  // namespace shop_server
