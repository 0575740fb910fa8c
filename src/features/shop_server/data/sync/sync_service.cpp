#include "features/shop_server/data/sync/sync_service.h"

#include "core/logger/debug_logger.h"
#include "core/state/other_tills_writes.h"
#include "core/sync/server_clock.h"
#include "features/shop_server/data/server/server_schema.h"
#include "features/shop_server/data/services/till_join.h"

#include <QRandomGenerator>
#if __has_include(<QNetworkInformation>)
#include <QNetworkInformation>
#define AMBREL_NETWORK_INFORMATION 1
#endif

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace shop_server {

namespace {

bool refusal(ServerErrorKind kind) {
    switch (kind) {
    case ServerErrorKind::refusedLogin:
    case ServerErrorKind::tlsUnavailable:
    case ServerErrorKind::encryptionRequired:
    case ServerErrorKind::tillCodeTaken:
    case ServerErrorKind::tillNotRecognized:
    case ServerErrorKind::notSetUp:
    case ServerErrorKind::schemaNewer:
    case ServerErrorKind::schemaOlder:
    case ServerErrorKind::certificateChanged: return true;
    case ServerErrorKind::unreachable:
    case ServerErrorKind::server: return false;
    }
    return false;
}

// The till's clock less the server's, read around one statement so the way there and back
// counts half each way.
qint64 clockOffsetSeconds(PgConnection& server, const std::function<QDateTime()>& clock) {
    const qint64 before = clock().toMSecsSinceEpoch();
    const qint64 serverMs =
        server.exec("SELECT CAST(round(extract(epoch FROM clock_timestamp()) * 1000) AS BIGINT)").integer(0, 0);
    const qint64 after = clock().toMSecsSinceEpoch();
    const qint64 offsetMs = before + (after - before) / 2 - serverMs;
    return (offsetMs >= 0 ? offsetMs + 500 : offsetMs - 500) / 1000;
}

// Whether the server's port takes a connection within `limit` (a stop cuts it short): a
// cheap sign that the link is back, well before a backed-off attempt would find it.
bool portAnswers(const ServerAddress& address, std::chrono::milliseconds limit, int stopFd) {
    const std::string host = address.host.toStdString();
    const std::string port = std::to_string(address.port);
    std::vector<std::pair<sockaddr_storage, socklen_t>> targets;
    if (!host.empty() && host.front() == '/') {
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        const std::string path = host + "/.s.PGSQL." + port;
        if (path.size() >= sizeof local.sun_path) return false;
        std::memcpy(local.sun_path, path.c_str(), path.size() + 1);
        sockaddr_storage any{};
        std::memcpy(&any, &local, sizeof local);
        targets.emplace_back(any, static_cast<socklen_t>(sizeof local));
    } else {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
        for (addrinfo* a = found; a; a = a->ai_next) {
            sockaddr_storage any{};
            std::memcpy(&any, a->ai_addr, a->ai_addrlen);
            targets.emplace_back(any, a->ai_addrlen);
        }
        freeaddrinfo(found);
    }
    for (const auto& [target, length] : targets) {
        const int fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), length) == 0;
        if (!answered && errno == EINPROGRESS) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(limit.count())) > 0 && (fds[0].revents & POLLOUT)) {
                int error = 0;
                socklen_t size = sizeof error;
                answered = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
            }
        }
        ::close(fd);
        if (answered) return true;
    }
    return false;
}

}  // namespace

RetryPlan::RetryPlan(std::chrono::milliseconds first, std::chrono::milliseconds longest, std::function<double()> random)
    : first_(first), longest_(std::max(first, longest)), next_(first), random_(std::move(random)) {
    if (!random_) random_ = [] { return QRandomGenerator::global()->generateDouble(); };
}

std::chrono::milliseconds RetryPlan::failed(Clock::time_point now) {
    lastTry_ = now;
    // From 80 % to 120 % of the planned wait, never past the longest.
    const double factor = 0.8 + 0.4 * std::clamp(random_(), 0.0, 1.0);
    const auto wait = std::min(
        std::chrono::milliseconds(static_cast<long long>(static_cast<double>(next_.count()) * factor)), longest_);
    next_ = std::min(next_ * 2, longest_);
    return wait;
}

void RetryPlan::succeeded() {
    next_ = first_;
    lastTry_.reset();
}

void RetryPlan::portBack() { next_ = first_; }

bool RetryPlan::mayTryAt(Clock::time_point now) const { return !lastTry_ || now - *lastTry_ >= first_; }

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

void SyncService::start(const ServerAddress& address, std::string tillSecret,
                        std::optional<Registration> registration) {
    stop();
    stopping_ = false;
    SyncStatus connecting = status();
    connecting.state = SyncStatus::State::connecting;
    connecting.problem.reset();
    connecting.localProblem = false;
    connecting.tls = false;
    connecting.received = connecting.toReceive = 0;
    publish(connecting);
    thread_ = std::thread([this, address, secret = std::move(tillSecret), registration = std::move(registration)] {
        loop(address, secret, registration);
    });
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

void SyncService::followNetwork() {
#ifdef AMBREL_NETWORK_INFORMATION
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this, [this] { nudge(); });
#endif
}

void SyncService::reportClockTo(till_sync::ServerClock& clock) {
    connect(this, &SyncService::statusChanged, &clock, [this, &clock] {
        const SyncStatus now = status();
        clock.setOffset(now.state == SyncStatus::State::off ? std::nullopt : now.clockOffsetSeconds);
    });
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

SyncService::Woken SyncService::wait(int socket, std::chrono::milliseconds limit) {
    pollfd fds[3] = {{wake_[0], POLLIN, 0}, {stop_[0], POLLIN, 0}, {socket, POLLIN, 0}};
    const int count = socket >= 0 ? 3 : 2;
    const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::max<long long>(limit.count(), 0)));
    if (ready <= 0) return Woken::timeout;
    const bool nudged = fds[0].revents & POLLIN;
    if (nudged) {
        char drain[64];
        while (::read(wake_[0], drain, sizeof drain) > 0) {
        }
    }
    if (count == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) return Woken::socket;
    if (fds[1].revents & POLLIN) return Woken::stop;
    return nudged ? Woken::nudge : Woken::timeout;
}

bool SyncService::waitToRetry(RetryPlan& plan, SyncEngine& engine, const ServerAddress* probe) {
    using Clock = RetryPlan::Clock;
    const auto planned = plan.failed(Clock::now());
    if (onRetryWait_) onRetryWait_(planned);
    const auto until = Clock::now() + planned;
    auto nextProbe = Clock::now() + timing_.firstRetry;
    // A port that answers throughout is no news (a server that drops the sync's statements):
    // only one that answers after it did not ends the wait, though the knock that found it
    // closed came in an earlier wait (the try between them may have found it open first).
    while (!stopping_) {
        const auto now = Clock::now();
        if (now >= until) return false;
        const auto slice =
            std::chrono::ceil<std::chrono::milliseconds>(probe ? std::min(until, nextProbe) - now : until - now);
        const Woken woken = wait(-1, std::max(slice, std::chrono::milliseconds(0)));
        if (woken == Woken::stop) return false;
        if (woken == Woken::nudge) {
            // A write while offline: the card counts it now, not at the next try.
            try {
                SyncStatus next = status();
                next.waiting = engine.waiting();
                publish(next);
            } catch (...) {
            }
            if (plan.mayTryAt(Clock::now())) return false;
            continue;
        }
        if (probe && Clock::now() >= nextProbe && Clock::now() < until) {
            const bool answers = portAnswers(*probe, timing_.firstRetry, stop_[0]);
            const bool back = answers && portClosed_;
            portClosed_ = !answers;
            if (back) return true;
            nextProbe = Clock::now() + timing_.firstRetry;
        }
    }
    return false;
}

void SyncService::registerTill(PgConnection& server, Registration& registration, SyncEngine& engine) {
    std::string tillId;
    local_([&tillId](SQLite::Database& db) { tillId = tillIdOf(db); });
    if (tillId.empty()) throw std::runtime_error("the till has no identity yet");
    const std::string secret = registerOn(server, tillId, registration.tillCode, registration.keptSecret);
    // Presented at the next try should keeping it fail: the server knows the till by it now.
    registration.keptSecret = secret;
    if (!registration.keep || !registration.keep(secret))
        throw std::runtime_error("the till's credential could not be kept");
    engine.tillSecret = secret;
    DebugLogger::log(
        QStringLiteral("ShopServer: registered as till %1").arg(QString::fromStdString(registration.tillCode)));
}

void SyncService::loop(ServerAddress address, std::string tillSecret, std::optional<Registration> registration) {
    SyncEngine engine(local_, apply_, options_);
    engine.tillSecret = std::move(tillSecret);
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
    RetryPlan retry(timing_.firstRetry, timing_.longestRetry, random_);
    portClosed_ = false;
    const auto clock = clock_ ? clock_ : [] { return QDateTime::currentDateTimeUtc(); };
    const QString where = address.describe();
    while (!stopping_) {
        SyncStatus next = status();
        try {
            if (!server) {
                server = PgConnection::open(address, stop_[0]);
                ServerSchema::requireCurrent(*server);
                server->exec("LISTEN " AMBREL_NOTIFY_CHANNEL);
                DebugLogger::log(QStringLiteral("ShopServer: connected to %1%2")
                                     .arg(where, server->usesTls() ? QStringLiteral(" over TLS") : QString()));
            }
            if (registration && engine.tillSecret.empty()) registerTill(*server, *registration, engine);
            SyncEngine::Pass pass = engine.syncOnce(*server);
            if (afterPass_) afterPass_(pass);
            const qint64 offset = clockOffsetSeconds(*server, clock);
            const SyncStatus during = status();
            next.received = during.received;
            next.toReceive = during.toReceive;
            next.state = SyncStatus::State::online;
            next.problem.reset();
            next.localProblem = false;
            next.waiting = pass.waiting;
            next.noteCount = pass.noteCount;
            next.notes = pass.notes;
            next.setAside = pass.setAside;
            if (!next.clockOffsetSeconds || *next.clockOffsetSeconds != offset) {
                const bool off = offset > till_sync::ServerClock::kToleranceSeconds ||
                                 offset < -till_sync::ServerClock::kToleranceSeconds;
                if (off)
                    DebugLogger::log(
                        QStringLiteral("ShopServer: this till's clock is %1 s off the server's").arg(offset));
                next.clockOffsetSeconds = offset;
            }
            next.lastSync = QDateTime::currentDateTimeUtc();
            next.tls = server->usesTls();
            publish(next);
            if (pass.pulled > 0) OtherTillsWrites::announce();
            retry.succeeded();
            if (pass.pushed > 0 || pass.pulled > 0) continue;
            // A notice that came with the pass's own answers was read off the socket already:
            // waiting on the socket would leave it there until the poll.
            if (!server->takeNotifications(ServerSchema::kNotifyChannel).empty()) continue;
            if (wait(server->socket(), timing_.poll) == Woken::socket)
                server->takeNotifications(ServerSchema::kNotifyChannel);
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
            if (waitToRetry(retry, engine, error.kind() == ServerErrorKind::unreachable ? &address : nullptr))
                retry.portBack();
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
            waitToRetry(retry, engine, nullptr);
        }
    }
}

}  // namespace shop_server
