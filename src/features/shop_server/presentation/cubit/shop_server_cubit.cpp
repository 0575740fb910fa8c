#include "features/shop_server/presentation/cubit/shop_server_cubit.h"

#include "core/database/database_service.h"
#include "core/logger/debug_logger.h"
#include "features/shop_server/data/services/till_join.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace shop_server {

namespace {

ShopServerState::JoinProblem invalidPart(const ShopServerLink& link) {
    using Problem = ShopServerState::JoinProblem;
    const ServerAddress& a = link.address;
    if (a.host.trimmed().isEmpty() || a.database.trimmed().isEmpty() || a.user.trimmed().isEmpty())
        return Problem::missingField;
    if (a.port < 1 || a.port > 65535) return Problem::invalidPort;
    if (!isValidTillCode(link.tillCode)) return Problem::invalidTillCode;
    if (!a.trustedCertificates.isEmpty() && !QFileInfo(a.trustedCertificates).isReadable())
        return Problem::certificateUnreadable;
    return Problem::none;
}

}  // namespace

ShopServerCubit::ShopServerCubit(std::shared_ptr<ShopServerLinkStore> store, std::shared_ptr<SyncService> sync,
                                 std::shared_ptr<DatabaseService> database)
    : Cubit([&] {
          ShopServerState initial;
          initial.link = store->load();
          initial.sync = sync->status();
          return initial;
      }()),
      store_(std::move(store)),
      sync_(std::move(sync)),
      database_(std::move(database)) {
    connect(sync_.get(), &SyncService::statusChanged, this, [this] { follow(); });
}

void ShopServerCubit::follow() {
    ShopServerState next = state();
    next.sync = sync_->status();
    emitIfChanged(next);
}

QCoro::Task<> ShopServerCubit::join(ShopServerLink link) {
    auto alive = lifeGuard();
    if (state().joining) co_return;
    link.address.host = link.address.host.trimmed();
    link.address.database = link.address.database.trimmed();
    link.address.user = link.address.user.trimmed();
    link.address.trustedCertificates = link.address.trustedCertificates.trimmed();
    link.tillCode = link.tillCode.trimmed().toUpper();
    ShopServerState next = state();
    next.joinProblem = invalidPart(link);
    next.serverProblem.reset();
    if (next.joinProblem != ShopServerState::JoinProblem::none) {
        emit(next);
        co_return;
    }
    next.joining = true;
    emit(next);

    // The server knows the till by its id, so the file is asked for it first.
    auto identifying = database_->run([](SQLite::Database& db) { return tillIdOf(db); });
    std::string tillId;
    try {
        tillId = co_await identifying;
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("ShopServer: the till's id was not read: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!*alive) co_return;
    if (tillId.empty()) {
        next = state();
        next.joining = false;
        next.joinProblem = ShopServerState::JoinProblem::notSaved;
        emit(next);
        co_return;
    }

    // Registered before anything is kept: a refused till keeps nothing.
    const ServerAddress address = link.address;
    const QString code = link.tillCode;
    const std::string kept = store_->keptSecret().toStdString();
    auto checking =
        QtConcurrent::run([address, tillId, code, kept] { return registerTill(address, tillId, code, kept); });
    const ServerCheck checked = co_await checking;
    if (!*alive) co_return;
    next = state();
    next.joining = false;
    if (checked.problem) {
        next.joinProblem = ShopServerState::JoinProblem::server;
        next.serverProblem = checked.problem;
        emit(next);
        co_return;
    }
    // The server answered the secret once: it is kept before the join goes on.
    link.tillSecret = QString::fromStdString(checked.tillSecret);
    if (!store_->keepSecret(link.tillSecret)) {
        next.joinProblem = ShopServerState::JoinProblem::notSaved;
        emit(next);
        co_return;
    }
    auto marking = database_->run([code, shopId = checked.shopId](SQLite::Database& db) {
        joinTill(db, code, shopId);
        return true;
    });
    bool marked = false;
    try {
        marked = co_await marking;
    } catch (const std::exception& e) {
        DebugLogger::log(
            QStringLiteral("ShopServer: the till's code was not stored: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!*alive) co_return;
    if (!marked || !store_->save(link)) {
        next.joinProblem = ShopServerState::JoinProblem::notSaved;
        emit(next);
        co_return;
    }
    DebugLogger::log(QStringLiteral("ShopServer: joined %1 as till %2").arg(link.address.describe(), link.tillCode));
    sync_->start(link.address, link.tillSecret.toStdString());
    next.link = link;
    next.joinProblem = ShopServerState::JoinProblem::none;
    next.sync = sync_->status();
    emit(next);
}

QCoro::Task<> ShopServerCubit::leave() {
    auto alive = lifeGuard();
    if (!state().link || state().joining) co_return;
    sync_->stop();
    auto unmarking = database_->run([](SQLite::Database& db) {
        leaveTill(db);
        return true;
    });
    try {
        co_await unmarking;
    } catch (const std::exception& e) {
        DebugLogger::log(
            QStringLiteral("ShopServer: the till was not marked as left: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!*alive) co_return;
    store_->forget();
    DebugLogger::log(QStringLiteral("ShopServer: left the shop server"));
    ShopServerState next = state();
    next.link.reset();
    next.sync = sync_->status();
    next.joinProblem = ShopServerState::JoinProblem::none;
    next.serverProblem.reset();
    emit(next);
}

QCoro::Task<> resumeSync(std::shared_ptr<ShopServerLinkStore> store, std::shared_ptr<SyncService> sync,
                         std::shared_ptr<DatabaseService> database) {
    std::optional<ShopServerLink> link = store->load();
    if (!link) co_return;
    if (link->tillSecret.isEmpty()) {
        auto identifying = database->run([](SQLite::Database& db) { return tillIdOf(db); });
        std::string tillId;
        try {
            tillId = co_await identifying;
        } catch (const std::exception& e) {
            DebugLogger::log(
                QStringLiteral("ShopServer: the till's id was not read: %1").arg(QString::fromUtf8(e.what())));
        }
        if (!tillId.empty()) {
            const ServerAddress address = link->address;
            const QString code = link->tillCode;
            const std::string kept = store->keptSecret().toStdString();
            auto registering =
                QtConcurrent::run([address, tillId, code, kept] { return registerTill(address, tillId, code, kept); });
            const ServerCheck checked = co_await registering;
            if (!checked.problem && !checked.tillSecret.empty()) {
                link->tillSecret = QString::fromStdString(checked.tillSecret);
                if (!store->keepSecret(link->tillSecret) || !store->save(*link))
                    DebugLogger::log(QStringLiteral("ShopServer: the till's credential could not be kept"));
            }
        }
    }
    std::optional<SyncService::Registration> registration;
    // Not registered now (offline, or refused): the sync registers at its first connection.
    if (link->tillSecret.isEmpty())
        registration =
            SyncService::Registration{link->tillCode.toStdString(), store->keptSecret().toStdString(),
                                      [store, kept = *link](const std::string& secret) {
                                          ShopServerLink registered = kept;
                                          registered.tillSecret = QString::fromStdString(secret);
                                          return store->keepSecret(registered.tillSecret) && store->save(registered);
                                      }};
    sync->start(link->address, link->tillSecret.toStdString(), std::move(registration));
}

}  // namespace shop_server
