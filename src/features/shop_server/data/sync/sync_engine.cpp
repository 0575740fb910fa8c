#include "features/shop_server/data/sync/sync_engine.h"

#include "features/shop_server/data/sync/till_seed.h"

#include "core/database/database_service.h"
#include "core/database/kept_totals.h"
#include "core/sync/till_write.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>

#include <sqlite3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace shop_server {

SyncEngine::SyncEngine(LocalRunner local, ApplyEvent apply, Options options)
    : local_(std::move(local)), apply_(std::move(apply)), options_(options) {}

namespace {

std::mutex testCredentialsGuard;
SyncEngine::CredentialSource& testCredentials() {
    static SyncEngine::CredentialSource source;
    return source;
}

}  // namespace

void SyncEngine::setTestCredentialSource(CredentialSource source) {
    const std::lock_guard lock(testCredentialsGuard);
    testCredentials() = std::move(source);
}

std::string SyncEngine::secretFor(PgConnection& server, const std::string& tillId, const std::string& tillCode) const {
    if (!tillSecret.empty()) return tillSecret;
    CredentialSource source;
    {
        const std::lock_guard lock(testCredentialsGuard);
        source = testCredentials();
    }
    return source ? source(server, tillId, tillCode) : std::string();
}

void SyncEngine::ensureLocalTables(SQLite::Database& db) {
    // Read first: a pass that finds them writes nothing, so the file's change counter (which
    // tells pages to read again) stays put between passes.
    const bool present =
        db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name IN ('sync_state', 'idx_outbox_events_unsent', "
                      "'sync_seed', 'idx_outbox_events_uid', 'idx_outbox_events_sale')")
                .getInt() == 5 &&
        db.execAndGet("SELECT count(*) FROM sync_state").getInt() == 1;
    if (present) return;
    SQLite::Transaction transaction(db);
    db.exec("CREATE TABLE IF NOT EXISTS sync_state ("
            " only_row INTEGER PRIMARY KEY CHECK (only_row = 1),"
            " last_pulled_server_seq INTEGER NOT NULL DEFAULT 0,"
            " last_sync_at TEXT);"
            "INSERT OR IGNORE INTO sync_state (only_row) VALUES (1);"
            // The unsent events, read at every pass, are few among all the till ever made.
            "CREATE INDEX IF NOT EXISTS idx_outbox_events_unsent ON outbox_events(till_seq) WHERE server_seq IS NULL;"
            // Applying another till's event asks for this till's own changes of the same row
            // (and a deleted product's last state): found by the row, however long the
            // till's history.
            "CREATE INDEX IF NOT EXISTS idx_outbox_events_uid ON outbox_events(json_extract(payload, '$.uid'));"
            "CREATE INDEX IF NOT EXISTS idx_outbox_events_sale ON outbox_events("
            "json_extract(payload, '$.state.sale.id'))");
    transaction.commit();
    TillSeed::ensureTable(db);
}

void SyncEngine::catchUpNumbers(PgConnection& server) {
    std::string tillId;
    local_([&tillId](SQLite::Database& db) {
        SQLite::Statement till(db, "SELECT till_id FROM till LIMIT 1");
        if (till.executeStep()) tillId = till.getColumn(0).getString();
    });
    if (tillId.empty()) return;
    const PgResult rows = server.exec("SELECT 'event', highest_till_seq FROM ambrel.tills WHERE till_id = $1 "
                                      "UNION ALL SELECT entity, highest FROM ambrel.till_numbers WHERE till_id = $1",
                                      {tillId});
    // The next of each: event sequence, sale, refund, receipt, adjustment, purchase-order numbers.
    std::array<long long, 6> next{};
    const std::array<const char*, 6> kinds{"event", "sale", "refund", "stock_receipt", "adjustment", "purchase_order"};
    for (int row = 0; row < rows.rows(); ++row)
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (rows.text(row, 0) == kinds[i]) next[i] = std::max(next[i], rows.integer(row, 1) + 1);
    local_([&next](SQLite::Database& db) {
        if (db.execAndGet("SELECT count(*) FROM pragma_table_info('till') WHERE name = 'next_event_seq'").getInt() == 0)
            return;
        // Only a till behind the server is written to: a pass changes nothing otherwise.
        SQLite::Statement raise(db, "UPDATE till SET next_event_seq = MAX(next_event_seq, ?1), "
                                    "next_sale_number = MAX(next_sale_number, ?2), "
                                    "next_refund_number = MAX(next_refund_number, ?3), "
                                    "next_receipt_number = MAX(next_receipt_number, ?4), "
                                    "next_adjustment_number = MAX(next_adjustment_number, ?5), "
                                    "next_order_number = MAX(next_order_number, ?6) "
                                    "WHERE next_event_seq < ?1 OR next_sale_number < ?2 OR next_refund_number < ?3 "
                                    "OR next_receipt_number < ?4 OR next_adjustment_number < ?5 "
                                    "OR next_order_number < ?6");
        for (std::size_t i = 0; i < next.size(); ++i)
            raise.bind(static_cast<int>(i) + 1, static_cast<int64_t>(next[i]));
        raise.exec();
        // Past every number the server holds from it, the till is sure of its numbers again,
        // even when none had to be raised (its copy beside the file lost, nothing newer sent).
        till_sync::TillWrite::keepNextNumbers(db);
    });
}

SyncEngine::Pass SyncEngine::syncOnce(PgConnection& server) {
    Pass pass;
    catchUpNumbers(server);
    pass.pushed = push(server);
    if (!stopping()) pass.pulled = pull(server);
    local_([&pass](SQLite::Database& db) {
        if (pass.pushed > 0 || pass.pulled > 0) {
            const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
            SQLite::Statement stamp(db, "UPDATE sync_state SET last_sync_at = ?");
            stamp.bind(1, now);
            stamp.exec();
        }
        pass.waiting = db.execAndGet("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL").getInt64();
        if (!db.tableExists("sync_problems")) return;
        pass.noteCount = db.execAndGet("SELECT count(*) FROM sync_problems").getInt64();
        SQLite::Statement notes(db, "SELECT n.kind, COALESCE(p.name, n.subject), n.detail FROM sync_problems n "
                                    "LEFT JOIN products p ON p.id = n.subject ORDER BY n.id DESC LIMIT 3");
        while (notes.executeStep())
            pass.notes.push_back(
                {notes.getColumn(0).getString(), notes.getColumn(1).getString(), notes.getColumn(2).getString()});
        if (!db.tableExists("sync_parked")) return;
        SQLite::Statement held(db, "SELECT till_id, reason, count(*) FROM sync_parked GROUP BY till_id, reason "
                                   "ORDER BY till_id, reason");
        while (held.executeStep())
            pass.setAside.push_back(
                {held.getColumn(0).getString(), held.getColumn(1).getString(), held.getColumn(2).getInt64()});
    });
    if (!pass.setAside.empty()) {
        // Counted by till id here; the shop knows its tills by their codes.
        const PgResult tills = server.exec("SELECT till_id, till_code FROM ambrel.tills");
        for (SetAsideCount& count : pass.setAside)
            for (int row = 0; row < tills.rows(); ++row)
                if (tills.text(row, 0) == count.tillCode) count.tillCode = tills.text(row, 1);
    }
    return pass;
}

long long SyncEngine::waiting() {
    long long count = 0;
    local_([&count](SQLite::Database& db) {
        count = db.execAndGet("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL").getInt64();
    });
    return count;
}

int SyncEngine::seed(PgConnection& server) {
    int total = 0;
    std::string tillId;
    std::string tillCode;
    std::string secret;
    TillSeed::Part part;
    for (;;) {
        bool finished = false;
        bool asked = true;
        local_([&](SQLite::Database& db) {
            ensureLocalTables(db);
            finished = TillSeed::done(db);
            if (finished) return;
            asked = TillSeed::decided(db);
            SQLite::Statement till(db, "SELECT till_id, till_code FROM till LIMIT 1");
            if (!till.executeStep()) throw std::runtime_error("the till has no identity yet");
            tillId = till.getColumn(0).getString();
            tillCode = till.getColumn(1).getString();
            if (asked) part = TillSeed::next(db, tillId, options_.pushBatch);
        });
        if (finished) return total;
        if (asked) break;
        // The first till gives the shop its settings; a till joining later takes them.
        const PgResult held =
            server.exec("SELECT EXISTS (SELECT 1 FROM ambrel.entity_states WHERE entity = 'settings')");
        const bool send = held.text(0, 0) != "t";
        local_([send](SQLite::Database& db) { TillSeed::decide(db, send); });
    }
    // The till's file reads the next part while the server takes one; a part's cursor is
    // stored only after the server's answer, so a cut sends the unconfirmed parts again.
    for (;;) {
        TillSeed::Part following;
        std::future<void> reading;
        if (!part.finished) {
            const int limit = options_.pushBatch;
            reading = std::async(std::launch::async, [this, limit, &following, &tillId, &part] {
                local_([&](SQLite::Database& db) { following = TillSeed::next(db, tillId, limit, &part); });
            });
        }
        std::vector<std::pair<std::string, long long>> numbers;
        if (!part.events.empty()) {
            if (secret.empty()) secret = secretFor(server, tillId, tillCode);
            const PgResult confirmed =
                server.exec("SELECT pushed_event_id, pushed_server_seq FROM ambrel.push_events($1, $2, $3::JSONB)",
                            {tillId, secret, part.events.dump()});
            if (afterServerCommit) afterServerCommit(server);
            numbers.reserve(static_cast<size_t>(confirmed.rows()));
            for (int row = 0; row < confirmed.rows(); ++row)
                numbers.emplace_back(confirmed.text(row, 0), confirmed.integer(row, 1));
        }
        if (reading.valid()) reading.get();
        local_([&part, &numbers](SQLite::Database& db) { TillSeed::confirm(db, part, numbers); });
        total += static_cast<int>(part.events.size());
        if (part.finished || stopping()) return total;
        part = std::move(following);
    }
}

namespace {

// Unsent events after a till_seq, in the till's order: the push's next batch.
struct Batch {
    std::string text;  // the JSON array the server takes
    int count = 0;
    long long last = 0;  // the till_seq of its last event
};

Batch readBatch(SQLite::Database& db, long long after, int limit) {
    SQLite::Statement rows(db, "SELECT till_seq, event_id, till_id, kind, payload, local_time FROM outbox_events "
                               "WHERE server_seq IS NULL AND till_seq > ? ORDER BY till_seq LIMIT ?");
    rows.bind(1, static_cast<int64_t>(after));
    rows.bind(2, limit);
    nlohmann::json batch = nlohmann::json::array();
    Batch read;
    while (rows.executeStep()) {
        read.last = rows.getColumn(0).getInt64();
        batch.push_back({{"till_seq", read.last},
                         {"event_id", rows.getColumn(1).getString()},
                         {"till_id", rows.getColumn(2).getString()},
                         {"kind", rows.getColumn(3).getString()},
                         {"payload", rows.getColumn(4).getString()},
                         {"local_time", rows.getColumn(5).getString()}});
    }
    read.count = static_cast<int>(batch.size());
    read.text = batch.dump();
    return read;
}

void markSent(SQLite::Database& db, const std::vector<std::pair<std::string, long long>>& numbers) {
    SQLite::Transaction transaction(db);
    SQLite::Statement mark(db, "UPDATE outbox_events SET server_seq = ? WHERE event_id = ?");
    for (const auto& [eventId, serverSeq] : numbers) {
        mark.bind(1, static_cast<int64_t>(serverSeq));
        mark.bind(2, eventId);
        mark.exec();
        mark.reset();
    }
    transaction.commit();
}

// The connection's page cache raised for a while, given back when this goes.
class WiderCache {
public:
    explicit WiderCache(const LocalRunner& local) : local_(local) {}
    // To at least `mib` MiB; on the database's thread.
    void raise(SQLite::Database& db, long long mib) {
        if (!raised_) own_ = db.execAndGet("PRAGMA cache_size").getInt64();
        const long long kib = mib * 1024;
        if (own_ >= 0 || -own_ >= kib || -size_ >= kib) return;
        size_ = -kib;
        db.exec("PRAGMA cache_size = " + std::to_string(size_));
        raised_ = true;
    }
    // Back to the connection's own size, until raised again; on the database's thread. The
    // pages the cache lets go stay with the allocator, which keeps them resident: they are
    // handed back to the system, so that what comes next (the kept totals' rebuild, whose
    // larger blocks are mapped apart from them) starts from what the till holds, not from the
    // batches' high-water mark.
    void lower(SQLite::Database& db) {
        if (!raised_ || size_ == 0) return;
        db.exec("PRAGMA cache_size = " + std::to_string(own_));
        size_ = 0;
        sqlite3_db_release_memory(db.getHandle());
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
    ~WiderCache() {
        if (!raised_ || size_ == 0) return;
        try {
            local_([this](SQLite::Database& db) { lower(db); });
        } catch (const std::exception&) {
            // the connection keeps the larger cache
        }
    }
    WiderCache(const WiderCache&) = delete;
    WiderCache& operator=(const WiderCache&) = delete;

private:
    const LocalRunner& local_;
    long long own_ = 0;
    long long size_ = 0;
    bool raised_ = false;
};

}  // namespace

int SyncEngine::push(PgConnection& server) {
    int total = seed(server);
    std::string tillId;
    std::string tillCode;
    Batch batch;
    local_([&](SQLite::Database& db) {
        ensureLocalTables(db);
        SQLite::Statement till(db, "SELECT till_id, till_code FROM till LIMIT 1");
        if (!till.executeStep()) throw std::runtime_error("the till has no identity yet");
        tillId = till.getColumn(0).getString();
        tillCode = till.getColumn(1).getString();
        batch = readBatch(db, 0, options_.pushBatch);
    });
    // The till's file works while the server does: the next batch is read, and the last one
    // marked sent, as the server takes a batch. A batch is still marked only after the
    // server's answer, and batches still go one after another in the till's order. Every
    // job is waited for before the push returns or throws (a future of std::async waits as
    // it goes).
    const auto onWorker = [this](std::function<void(SQLite::Database&)> work) {
        return std::async(std::launch::async, [this, work = std::move(work)] { local_(work); });
    };
    std::future<void> marking;
    const std::string secret = batch.count > 0 ? secretFor(server, tillId, tillCode) : std::string();
    while (batch.count > 0 && !stopping()) {
        Batch next;
        std::future<void> reading;
        if (batch.count == options_.pushBatch) {
            const long long after = batch.last;
            const int limit = options_.pushBatch;
            reading = onWorker([&next, after, limit](SQLite::Database& db) { next = readBatch(db, after, limit); });
        }
        // One statement: its answer arrives only after the server committed the batch.
        const PgResult confirmed =
            server.exec("SELECT pushed_event_id, pushed_server_seq FROM ambrel.push_events($1, $2, $3::JSONB)",
                        {tillId, secret, batch.text});
        if (afterServerCommit) afterServerCommit(server);

        std::vector<std::pair<std::string, long long>> numbers;
        numbers.reserve(static_cast<size_t>(confirmed.rows()));
        for (int row = 0; row < confirmed.rows(); ++row)
            numbers.emplace_back(confirmed.text(row, 0), confirmed.integer(row, 1));
        if (marking.valid()) marking.get();
        marking = onWorker([numbers = std::move(numbers)](SQLite::Database& db) { markSent(db, numbers); });
        total += batch.count;
        if (reading.valid()) reading.get();
        batch = std::move(next);
    }
    if (marking.valid()) marking.get();
    return total;
}

namespace {

std::vector<PulledEvent> fetch(PgConnection& server, long long after, int limit) {
    const PgResult rows =
        server.exec("SELECT server_seq, event_id, till_id, till_seq, kind, payload, local_time FROM ambrel.events "
                    "WHERE server_seq > $1::BIGINT ORDER BY server_seq LIMIT $2::INTEGER",
                    {std::to_string(after), std::to_string(limit)});
    std::vector<PulledEvent> events(static_cast<size_t>(rows.rows()));
    for (int row = 0; row < rows.rows(); ++row) {
        PulledEvent& event = events[static_cast<size_t>(row)];
        event.serverSeq = rows.integer(row, 0);
        event.eventId = rows.text(row, 1);
        event.tillId = rows.text(row, 2);
        event.tillSeq = rows.integer(row, 3);
        event.kind = rows.text(row, 4);
        event.payload = rows.text(row, 5);
        event.localTime = rows.text(row, 6);
    }
    return events;
}

}  // namespace

// The kept totals of a join, set aside while it applies and rebuilt once when it ends. A
// join the server cut off leaves them aside, so the next pass goes on as a join; one the
// till's file failed, or that ended, rebuilds them here.
class SyncEngine::TotalsAside {
public:
    explicit TotalsAside(const LocalRunner& local) : local_(local) {}
    void setAside(SQLite::Database& db) {
        DatabaseService::setKeptTotalsAside(db);
        aside_ = true;
    }
    void found() { aside_ = true; }
    bool aside() const { return aside_; }
    // `first` runs on the database's thread before the rebuild.
    void keepAgain(const std::function<void(SQLite::Database&)>& first = {}) {
        if (!aside_) return;
        local_([&first](SQLite::Database& db) {
            if (first) first(db);
            DatabaseService::keepTotalsAgain(db);
        });
        aside_ = false;
    }
    void serverFailed() { serverFailed_ = true; }
    ~TotalsAside() {
        if (!aside_ || serverFailed_) return;
        try {
            keepAgain();
        } catch (const std::exception&) {
            // the next open rebuilds them
        }
    }
    TotalsAside(const TotalsAside&) = delete;
    TotalsAside& operator=(const TotalsAside&) = delete;

private:
    const LocalRunner& local_;
    bool aside_ = false;
    bool serverFailed_ = false;
};

int SyncEngine::pull(PgConnection& server) {
    if (!apply_) return 0;
    // The applier takes again what an older program set aside when it is made.
    local_([this](SQLite::Database& db) {
        ensureLocalTables(db);
        SQLite::Transaction transaction(db);
        apply_(db);
        transaction.commit();
    });
    TotalsAside totals(local_);
    try {
        return pullBatches(server, totals);
    } catch (const ServerError&) {
        // A statement cut short by a stop (the till leaving the shop) ends the join here.
        if (!stopping()) totals.serverFailed();
        throw;
    }
}

int SyncEngine::pullBatches(PgConnection& server, TotalsAside& totals) {
    int total = 0;
    long long from = -1;
    long long held = -1;
    bool joining = false;
    // Large batches touch pages all over the file (the lines' random keys, every kept total):
    // each page that falls out of the cache before the commit is written again, and read
    // again by the next batch. The cache stays wide until the pull ends.
    WiderCache wider(local_);
    // Events arrive from the server in parts of at most pullBatch, however many a transaction
    // applies: a join's transaction holds the part it applies and the next one fetched
    // meanwhile, not its whole batch twice. Every fetch is waited for before the pull returns
    // or throws (a future of std::async waits as it goes).
    const int part = std::max(1, options_.pullBatch);
    std::future<std::vector<PulledEvent>> fetching;
    long long fetchingAfter = -1;
    const auto fetchNext = [&fetching, &fetchingAfter, &server, part](long long after) {
        fetchingAfter = after;
        fetching = std::async(std::launch::async, [&server, after, part] { return fetch(server, after, part); });
    };
    for (;;) {
        long long last = 0;
        bool seeded = true;
        bool aside = false;
        local_([&last, &seeded, &aside](SQLite::Database& db) {
            ensureLocalTables(db);
            last = db.execAndGet("SELECT last_pulled_server_seq FROM sync_state").getInt64();
            seeded = TillSeed::done(db);
            aside = KeptTotals::isAside(db);
        });
        // A row sent but not yet confirmed would come back as another till's and be applied
        // over itself.
        if (!seeded) return total;
        // Aside: a join the server cut off, going on.
        if (aside) totals.found();
        if (from < 0) joining = last == 0 || totals.aside();
        const int batch = joining ? std::max(options_.pullBatch, options_.joinBatch) : options_.pullBatch;
        std::vector<PulledEvent> events;
        if (fetching.valid()) {
            events = fetching.get();
            // Fetched for a position a restore moved meanwhile.
            if (fetchingAfter != last) events = fetch(server, last, part);
        } else {
            events = fetch(server, last, part);
        }
        if (events.empty()) return total;
        if (from < 0) from = last;
        if (pullProgress && held < 0) {
            held = static_cast<long long>(events.size()) < part
                       ? static_cast<long long>(events.size())
                       : server
                             .exec("SELECT count(*) FROM ambrel.events WHERE server_seq > $1::BIGINT",
                                   {std::to_string(from)})
                             .integer(0, 0);
        }
        // A join of at least a whole batch into a file that holds no sales yet sets the kept
        // totals aside: they are rebuilt once at its end rather than kept line by line.
        bool setAside = false;
        if (joining && !totals.aside() && last == 0 && static_cast<int>(events.size()) == part)
            setAside =
                batch == part || server.exec("SELECT count(*) FROM (SELECT 1 FROM ambrel.events WHERE server_seq "
                                             "> $1::BIGINT LIMIT $2::INTEGER) held",
                                             {std::to_string(last), std::to_string(batch)})
                                         .integer(0, 0) == batch;
        bool moved = false;
        bool drained = false;
        int count = 0;
        // A fetch that fails inside the transaction is rethrown as it came, once the
        // transaction has rolled back.
        std::exception_ptr serverFailed;
        local_([&](SQLite::Database& db) {
            if (setAside && db.execAndGet("SELECT NOT EXISTS (SELECT 1 FROM sales)").getInt() == 1) totals.setAside(db);
            SQLite::Transaction transaction(db);
            // A restore may have put an older file in place meanwhile: apply from where it is.
            if (db.execAndGet("SELECT last_pulled_server_seq FROM sync_state").getInt64() != last) {
                moved = true;
                return;
            }
            // The till's own events come back too: one whose answer was lost on the way is
            // marked sent here; one a restore took away is brought back by the applier.
            SQLite::Statement own(db,
                                  "UPDATE outbox_events SET server_seq = ? WHERE event_id = ? AND server_seq IS NULL");
            const BatchApplier applyOne = apply_(db);
            long long lastSeq = 0;
            for (;;) {
                const bool full = static_cast<int>(events.size()) == part;
                lastSeq = events.back().serverSeq;
                if (full) fetchNext(lastSeq);
                count += static_cast<int>(events.size());
                // Sized for what the transaction may reach: a full part has more behind it.
                if (count > 1000)
                    wider.raise(db, std::min<long long>((full ? batch : count) / 40, options_.pullCacheMiB));
                for (const PulledEvent& event : events) {
                    applyOne(event);
                    own.bind(1, static_cast<int64_t>(event.serverSeq));
                    own.bind(2, event.eventId);
                    own.exec();
                    own.reset();
                }
                // Applied: its memory goes before the next part is taken.
                std::vector<PulledEvent>().swap(events);
                if (!full) {
                    drained = true;
                    break;
                }
                if (count + part > batch) break;
                try {
                    events = fetching.get();
                } catch (const ServerError&) {
                    serverFailed = std::current_exception();
                    return;
                }
                if (events.empty()) {
                    drained = true;
                    break;
                }
            }
            SQLite::Statement done(db, "UPDATE sync_state SET last_pulled_server_seq = ?");
            done.bind(1, static_cast<int64_t>(lastSeq));
            done.exec();
            transaction.commit();
        });
        if (serverFailed) std::rethrow_exception(serverFailed);
        if (moved) {
            // Counted again from where the restored file stands.
            from = -1;
            held = -1;
            continue;
        }
        total += count;
        // The rebuild's sorts take the memory the batches' pages held.
        const auto keepTotals = [&totals, &wider] {
            totals.keepAgain([&wider](SQLite::Database& db) { wider.lower(db); });
        };
        // The bar reaches its end once the totals are kept again.
        if (drained || (pullProgress && total >= held)) keepTotals();
        if (pullProgress) {
            held = std::max(held, static_cast<long long>(total));
            pullProgress(total, held);
        }
        if (drained || stopping()) {
            keepTotals();
            return total;
        }
    }
}

}  // namespace shop_server
