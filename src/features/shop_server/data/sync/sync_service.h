#pragma once

#include "features/shop_server/data/server/pg_connection.h"
#include "features/shop_server/data/sync/sync_engine.h"

#include <QDateTime>
#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace till_sync {
class ServerClock;
}

namespace shop_server {

// What the window shows of the sync.
struct SyncStatus {
    enum class State { off, connecting, online, offline, refused };
    State state = State::off;
    std::optional<ServerErrorKind> problem;  // why it is offline or refused, when the server said
    bool localProblem = false;               // the till's own file could not be read or written
    long long waiting = -1;                  // own events the server has not confirmed; -1 unknown
    QDateTime lastSync;                      // the last pass that completed
    long long noteCount = 0;                 // what the sync applied for the shop to check
    std::vector<SyncNote> notes;             // the newest few of them
    std::vector<SetAsideCount> setAside;     // other tills' events held back, by till and reason
    // The till's clock less the server's, as the last pass read them; none before a pass.
    std::optional<qint64> clockOffsetSeconds;
    bool tls = false;
    // The last catch-up (a pull of more than one batch, as when a till joins): the events
    // applied of those the server held; both 0 when there was none since the sync started.
    long long received = 0;
    long long toReceive = 0;

    bool operator==(const SyncStatus&) const = default;
};

// How long the sync waits before it tries an unreachable server again: from the first retry,
// doubling up to the longest, each wait drawn a little shorter or longer so that tills cut off
// together do not all come back at once. A nudge (a write) may try at once, but no sooner than
// the first retry after the last try.
class RetryPlan {
public:
    using Clock = std::chrono::steady_clock;
    // random: a number in [0, 1); the system's by default.
    RetryPlan(std::chrono::milliseconds first, std::chrono::milliseconds longest, std::function<double()> random = {});

    // A try failed at `now`: answers how long to wait before the next one.
    std::chrono::milliseconds failed(Clock::time_point now);
    // A try succeeded: the next failure waits the first retry again.
    void succeeded();
    // The server's port answers again after it did not: the next failure waits the first
    // retry again, as at the start of an outage. A server that is still starting refuses
    // the first try, and a full wait then would keep the till away for its length.
    void portBack();
    // A nudge came at `now`: whether to try at once.
    bool mayTryAt(Clock::time_point now) const;

private:
    std::chrono::milliseconds first_;
    std::chrono::milliseconds longest_;
    std::chrono::milliseconds next_;
    std::function<double()> random_;
    std::optional<Clock::time_point> lastTry_;
};

// Keeps one till in sync with its shop server on a thread of its own, so the counter never
// waits for the network: one pass at a time, then it listens for other tills' events and
// polls for its own; when the server cannot be reached it tries again after a wait that
// doubles up to a limit. Lives on the window's thread; statusChanged arrives there.
class SyncService : public QObject {
    Q_OBJECT

public:
    struct Timing {
        std::chrono::milliseconds poll{2000};       // own new events are pushed within this
        std::chrono::milliseconds firstRetry{500};  // after the first failure
        std::chrono::milliseconds longestRetry{10000};
    };

    SyncService(LocalRunner local, ApplyEvent apply, QObject* parent = nullptr);
    ~SyncService() override;

    // A till whose link was kept before tills registered, and whose registration at start
    // found no server: it registers at the sync's first connection, before anything is
    // pushed. `keep` stores the secret the server answered (on the sync's thread); the sync
    // presents it only once kept.
    struct Registration {
        std::string tillCode;
        std::string keptSecret;  // an earlier registration's secret, empty when none
        std::function<bool(const std::string& secret)> keep;
    };

    // Starts syncing with this server (again, when it was running), presenting the till's
    // credential with every push; without one, a registration gets it first.
    void start(const ServerAddress& address, std::string tillSecret = {},
               std::optional<Registration> registration = std::nullopt);
    void stop();
    bool running() const;
    // A stop was asked and the sync's thread has not ended yet.
    bool stopping() const { return stopping_.load(); }
    // Something was written: sync now rather than at the next poll. While the server cannot
    // be reached it counts the events waiting again and tries at once, unless it tried within
    // the first retry. Safe from any thread: it writes a byte to a pipe.
    void nudge();
    // Nudges whenever the system says the network changed, where Qt has a backend for it.
    void followNetwork();
    // Keeps `clock` at the offset each pass reads, for screens outside this feature.
    void reportClockTo(till_sync::ServerClock& clock);

    SyncStatus status() const;
    void setTiming(Timing timing) { timing_ = timing; }
    void setOptions(SyncEngine::Options options) { options_ = options; }
    // The till's clock (UTC) the server's is compared with; tests put it off.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Tests draw the retries' variation from here (a number in [0, 1)).
    void setRandom(std::function<double()> random) { random_ = std::move(random); }
    // Tests and the outage bench see each wait after a failure, as planned, on the sync's thread;
    // it only observes.
    void setOnRetryWait(std::function<void(std::chrono::milliseconds)> hook) { onRetryWait_ = std::move(hook); }
    // Tests add to what a pass found before it is shown, on the sync's thread.
    void setAfterPass(std::function<void(SyncEngine::Pass&)> hook) { afterPass_ = std::move(hook); }
    // Tests follow a catch-up here, on the sync's thread, after each batch was applied and
    // its progress published.
    void setAfterPullBatch(std::function<void(long long applied, long long total)> hook) {
        afterPullBatch_ = std::move(hook);
    }

Q_SIGNALS:
    void statusChanged();

private:
    void loop(ServerAddress address, std::string tillSecret, std::optional<Registration> registration);
    void registerTill(PgConnection& server, Registration& registration, SyncEngine& engine);
    enum class Woken { timeout, socket, nudge, stop };
    // Waits until the socket has input, a nudge or a stop came, or `limit` passed.
    Woken wait(int socket, std::chrono::milliseconds limit);
    // After a failure: waits as the plan says, counting the events waiting again at each
    // nudge and ending early for one the plan allows. With `probe`, knocks at the server's
    // port every first retry meanwhile and ends early when it answers after the last knock
    // found it closed; answers whether it ended so.
    bool waitToRetry(RetryPlan& plan, SyncEngine& engine, const ServerAddress* probe);
    void publish(const SyncStatus& status);

    LocalRunner local_;
    ApplyEvent apply_;
    Timing timing_;
    SyncEngine::Options options_;
    std::function<void(long long, long long)> afterPullBatch_;
    std::function<QDateTime()> clock_;
    std::function<double()> random_;
    std::function<void(std::chrono::milliseconds)> onRetryWait_;
    std::function<void(SyncEngine::Pass&)> afterPass_;
    std::thread thread_;
    // The last knock at the server's port found nothing there; the sync's thread alone.
    bool portClosed_ = false;
    std::atomic<bool> stopping_{false};
    int wake_[2] = {-1, -1};
    int stop_[2] = {-1, -1};
    mutable std::mutex mutex_;
    SyncStatus status_;
};

}  // namespace shop_server
