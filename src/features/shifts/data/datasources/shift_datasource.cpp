#include "features/shifts/data/datasources/shift_datasource.h"

#include "core/database/database_service.h"
#include "core/state/effective_settings.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "features/shifts/data/datasources/shift_ledger.h"
#include "features/shifts/data/models/z_report_text.h"

#include <SQLiteCpp/Transaction.h>

#include <QCoro/QCoroFuture>
#include <QDateTime>

namespace shifts {

namespace {

// Ends a business write: the shift's event, shift.<op> with the shift as it now stands, goes
// with it, in its transaction.
void commitWrite(SQLite::Database& db, SQLite::Transaction& transaction, till_sync::TillWrite& till, const char* op,
                 const QString& shiftId) {
    const std::string id = shiftId.toStdString();
    till.append("shift", op, id, till_sync::RowState::shift(db, id));
    till.commit(transaction);
}

const char* opOf(MovementKind kind) {
    switch (kind) {
    case MovementKind::paidIn: return "paid_in";
    case MovementKind::paidOut: return "paid_out";
    case MovementKind::drawerOpened: break;
    }
    return "drawer_opened";
}

constexpr int kCloseAttempts = 3;

}  // namespace

ShiftDatasource::ShiftDatasource(std::shared_ptr<DatabaseService> database) : database_(std::move(database)) {}

QFuture<ApiResult<std::optional<OpenShift>>> ShiftDatasource::current() {
    const int decimals = EffectiveSettings::moneyDecimals();
    return database_->run([decimals](SQLite::Database& db) {
        return resultOf<std::optional<OpenShift>>([&]() -> std::optional<OpenShift> {
            std::optional<Shift> shift = ShiftLedger::openShift(db);
            if (!shift) return std::nullopt;
            OpenShift open{*shift, ShiftLedger::figuresOf(db, shift->id, decimals),
                           ShiftLedger::movementsOf(db, shift->id)};
            return open;
        });
    });
}

QFuture<ApiResult<Shift>> ShiftDatasource::open(double openingFloat, QString by) {
    return database_->run([openingFloat, by](SQLite::Database& db) {
        return resultOf<Shift>([&] {
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            till_sync::TillWrite till(db);
            Shift shift = ShiftLedger::open(db, openingFloat, by, QDateTime::currentDateTime());
            commitWrite(db, transaction, till, "open", shift.id);
            return shift;
        });
    });
}

QFuture<ApiResult<CashMovement>> ShiftDatasource::recordMovement(MovementKind kind, double amount, QString reason,
                                                                 QString by) {
    return database_->run([kind, amount, reason, by](SQLite::Database& db) {
        return resultOf<CashMovement>([&] {
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            till_sync::TillWrite till(db);
            CashMovement movement =
                ShiftLedger::recordMovement(db, kind, amount, reason, by, QDateTime::currentDateTime());
            commitWrite(db, transaction, till, opOf(kind), ShiftLedger::openShift(db)->id);
            return movement;
        });
    });
}

QFuture<ApiResult<bool>> ShiftDatasource::recordDrawerOpened(QString reason, QString by) {
    return database_->run([reason, by](SQLite::Database& db) {
        return resultOf<bool>([&] {
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            till_sync::TillWrite till(db);
            const bool recorded = ShiftLedger::recordDrawerOpened(db, reason, by, QDateTime::currentDateTime());
            if (recorded)
                commitWrite(db, transaction, till, opOf(MovementKind::drawerOpened), ShiftLedger::openShift(db)->id);
            else
                transaction.commit();
            return recorded;
        });
    });
}

QCoro::Task<ApiResult<ZReport>> ShiftDatasource::close(QString shiftId, ShiftCount count, QString by,
                                                       bool asAdministrator) {
    const int decimals = EffectiveSettings::moneyDecimals();
    const QDateTime at = QDateTime::currentDateTime();
    auto database = database_;
    // A sale rung up between the reading and the close changes the figures: read again.
    for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
        auto reading = database->run([shiftId, count, by, at, asAdministrator, decimals](SQLite::Database& db) {
            return resultOf<ZReportData>(
                [&] { return ShiftLedger::closingData(db, shiftId, count, by, at, asAdministrator, decimals); });
        });
        const ApiResult<ZReportData> drafted = co_await reading;
        if (drafted.isFailure()) co_return drafted.castFailure<ZReport>();
        // The lines in the window's language and money format, written on its thread.
        const QJsonArray document = ZReportText::document(drafted.data());
        auto writing = database->run([drafted = drafted.data(), document](SQLite::Database& db) {
            return resultOf<ZReport>([&] {
                SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
                till_sync::TillWrite till(db);
                ZReport report = ShiftLedger::close(db, drafted, document);
                commitWrite(db, transaction, till, drafted.closed.closedByAdmin ? "admin_close" : "close",
                            drafted.closed.id);
                return report;
            });
        });
        ApiResult<ZReport> written = co_await writing;
        if (written.isSuccess() || !written.error().kind.is(ShiftLedger::Refusal::changedWhileClosing))
            co_return written;
    }
    co_return ApiResult<ZReport>::failure(QString::fromLatin1(ShiftLedger::kChangedWhileClosing),
                                          ShiftLedger::Refusal::changedWhileClosing);
}

QFuture<ApiResult<std::optional<ZReport>>> ShiftDatasource::zReport(QString shiftId) {
    return database_->run([shiftId](SQLite::Database& db) {
        return resultOf<std::optional<ZReport>>([&] { return ShiftLedger::zReportOf(db, shiftId); });
    });
}

QFuture<ApiResult<std::vector<ZReport>>> ShiftDatasource::pastReports(int limit) {
    return database_->run([limit](SQLite::Database& db) {
        return resultOf<std::vector<ZReport>>([&] { return ShiftLedger::pastReports(db, limit); });
    });
}

QFuture<ApiResult<std::vector<Shift>>> ShiftDatasource::recentShifts(int limit) {
    return database_->run([limit](SQLite::Database& db) {
        return resultOf<std::vector<Shift>>([&] { return ShiftLedger::recentShifts(db, limit); });
    });
}

}  // namespace shifts
