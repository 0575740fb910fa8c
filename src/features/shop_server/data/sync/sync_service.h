#pragma once

#include "features/shop_server/data/server/pg_connection.h"
#include "features/shop_server/data/sync/sync_engine.h"

#include <QDateTime>
#include <QObject>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
    bool tls = false;
    // The last catch-up (a pull of more than one batch, as when a till joins): the events
    // applied of those the server held; both 0 when there was none since the sync started.
    long long received = 0;
    long long toReceive = 0;

    bool operator==(const SyncStatus&) const = default;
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
        std::chrono::milliseconds longestRetry{60000};
    };

    SyncService(LocalRunner local, ApplyEvent apply, QObject* parent = nullptr);
    ~SyncService() override;

    // Starts syncing with this server (again, when it was running), presenting the till's
    // credential with every push.
    void start(const ServerAddress& address, std::string tillSecret = {});
    void stop();
    bool running() const;
    // A stop was asked and the sync's thread has not ended yet.
    bool stopping() const { return stopping_.load(); }
    // Something was written: sync now rather than at the next poll; also cuts a wait after
    // a failure short.
    void nudge();

    SyncStatus status() const;
    void setTiming(Timing timing) { timing_ = timing; }
    void setOptions(SyncEngine::Options options) { options_ = options; }
    // Tests cut the connection between the server's commit and the till's mark.
    void setAfterServerCommit(std::function<void(PgConnection&)> hook) { afterServerCommit_ = std::move(hook); }
    // Tests follow a catch-up here, on the sync's thread, after each batch was applied and
    // its progress published.
    void setAfterPullBatch(std::function<void(long long applied, long long total)> hook) {
        afterPullBatch_ = std::move(hook);
    }

Q_SIGNALS:
    void statusChanged();

private:
    void loop(ServerAddress address, std::string tillSecret);
    // Waits until the socket has input, a nudge or a stop came, or `limit` passed; answers
    // whether the socket has input.
    bool wait(int socket, std::chrono::milliseconds limit);
    void publish(const SyncStatus& status);

    LocalRunner local_;
    ApplyEvent apply_;
    Timing timing_;
    SyncEngine::Options options_;
    std::function<void(PgConnection&)> afterServerCommit_;
    std::function<void(long long, long long)> afterPullBatch_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int wake_[2] = {-1, -1};
    int stop_[2] = {-1, -1};
    mutable std::mutex mutex_;
    SyncStatus status_;
};

}  // namespace shop_server
