#include "features/shop_server/data/sync/sync_service.h"

#include "core/logger/debug_logger.h"
#include "features/shop_server/data/server/server_schema.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace shop_server {

namespace {

bool refusal(ServerErrorKind kind) {
    switch (kind) {
    case ServerErrorKind::refusedLogin:
    case ServerErrorKind::tlsUnavailable:
    case ServerErrorKind::notSetUp:
    case ServerErrorKind::schemaNewer:
    case ServerErrorKind::schemaOlder:
    case ServerErrorKind::tillCodeTaken:
    case ServerErrorKind::tillNotRecognized:
    case ServerErrorKind::certificateChanged: return true;
    case ServerErrorKind::unreachable:
    case ServerErrorKind::server: return false;
    }
    return false;
}

}  // namespace

SyncService::SyncService(LocalRunner local, ApplyEvent apply, QObject* parent)
    : QObject(parent), local_(std::move(local)), apply_(std::move(apply)) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    if (pipe2(stop_, O_CLOEXEC | O_NONBLOCK) != 0) stop_[0] = stop_[1] = -1;
}

SyncService::~SyncService() {
    stop();
    for (int fd : {wake_[0], wake_[1], stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
}

void SyncService::start(const ServerAddress& address) {
    stop();
    stopping_ = false;
    SyncStatus connecting = status();
    connecting.state = SyncStatus::State::connecting;
    connecting.problem.reset();
    connecting.localProblem = false;
    connecting.tls = false;
    connecting.received = connecting.toReceive = 0;
    publish(connecting);
    thread_ = std::thread([this, address] { loop(address); });
}

void SyncService::stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    // Cuts a connection attempt short too, where a nudge would not.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(stop_[1], &byte, 1);
    thread_.join();
    char drain[16];
    while (::read(stop_[0], drain, sizeof drain) > 0) {
    }
    SyncStatus off = status();
    off.state = SyncStatus::State::off;
    off.problem.reset();
    off.localProblem = false;
    off.received = off.toReceive = 0;
    publish(off);
}

bool SyncService::running() const { return thread_.joinable(); }

void SyncService::nudge() {
    if (wake_[1] < 0) return;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
}

SyncStatus SyncService::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void SyncService::publish(const SyncStatus& status) {
    {
        std::lock_guard lock(mutex_);
        if (status_ == status) return;
        status_ = status;
    }
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT statusChanged(); }, Qt::QueuedConnection);
}

bool SyncService::wait(int socket, std::chrono::milliseconds limit) {
    pollfd fds[3] = {{wake_[0], POLLIN, 0}, {stop_[0], POLLIN, 0}, {socket, POLLIN, 0}};
    const int count = socket >= 0 ? 3 : 2;
    const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(limit.count()));
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        char drain[64];
        while (::read(wake_[0], drain, sizeof drain) > 0) {
        }
    }
    return ready > 0 && count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR));
}

void SyncService::loop(ServerAddress address) {
    SyncEngine engine(local_, apply_, options_);
    engine.afterServerCommit = afterServerCommit_;
    std::unique_ptr<PgConnection> server;
    engine.stopRequested = [this] { return stopping_.load(); };
    const int pullBatch = options_.pullBatch;
    engine.pullProgress = [this, pullBatch, &server](long long applied, long long total) {
        // One batch is the everyday pull of a till online; more is a catch-up worth showing.
        if (total <= pullBatch) return;
        SyncStatus next = status();
        // A joining till's first pass lasts as long as the whole shop takes to arrive.
        next.state = SyncStatus::State::online;
        next.problem.reset();
        next.localProblem = false;
        next.tls = server && server->usesTls();
        next.received = applied;
        next.toReceive = total;
        publish(next);
        if (afterPullBatch_) afterPullBatch_(applied, total);
    };
    auto retry = timing_.firstRetry;
    const QString where = address.describe();
    while (!stopping_) {
        SyncStatus next = status();
        try {
            if (!server) {
                server = PgConnection::open(address, stop_[0]);
                ServerSchema::requireCurrent(*server);
                server->exec("LISTEN ambrel_events");
                DebugLogger::log(QStringLiteral("ShopServer: connected to %1%2")
                                     .arg(where, server->usesTls() ? QStringLiteral(" over TLS") : QString()));
            }
            const SyncEngine::Pass pass = engine.syncOnce(*server);
            const SyncStatus during = status();
            next.received = during.received;
            next.toReceive = during.toReceive;
            next.state = SyncStatus::State::online;
            next.problem.reset();
            next.localProblem = false;
            next.waiting = pass.waiting;
            next.noteCount = pass.noteCount;
            next.notes = pass.notes;
            next.lastSync = QDateTime::currentDateTimeUtc();
            next.tls = server->usesTls();
            publish(next);
            retry = timing_.firstRetry;
            if (pass.pushed > 0 || pass.pulled > 0) continue;
            if (wait(server->socket(), timing_.poll)) server->takeNotifications(ServerSchema::kNotifyChannel);
        } catch (const ServerError& error) {
            const SyncStatus during = status();
            next.received = during.received;
            next.toReceive = during.toReceive;
            const bool wasOnline = server != nullptr;
            server.reset();
            next.state = refusal(error.kind()) ? SyncStatus::State::refused : SyncStatus::State::offline;
            next.problem = error.kind();
            next.localProblem = false;
            next.tls = false;
            try {
                next.waiting = engine.waiting();
            } catch (...) {
            }
            if (wasOnline || status().problem != error.kind())
                DebugLogger::log(QStringLiteral("ShopServer: %1: %2").arg(where, QString::fromUtf8(error.what())));
            publish(next);
            wait(-1, retry);
            retry = std::min(retry * 2, timing_.longestRetry);
        } catch (const std::exception& error) {
            // The till's file: closed for a restore, or not a till yet.
            const SyncStatus during = status();
            next.received = during.received;
            next.toReceive = during.toReceive;
            next.state = server ? SyncStatus::State::online : SyncStatus::State::offline;
            next.localProblem = true;
            if (!status().localProblem)
                DebugLogger::log(
                    QStringLiteral("ShopServer: the till's file: %1").arg(QString::fromUtf8(error.what())));
            publish(next);
            wait(-1, retry);
            retry = std::min(retry * 2, timing_.longestRetry);
        }
    }
}

}  // namespace shop_server
