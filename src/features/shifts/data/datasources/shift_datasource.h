#pragma once

#include "core/utils/api_result.h"
#include "features/shifts/data/models/shift_models.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DatabaseService;

namespace shifts {

// The shifts of this till on the database worker: every write is one transaction, and every
// exception a Failure with its fixed English text.
class ShiftDatasource {
public:
    explicit ShiftDatasource(std::shared_ptr<DatabaseService> database);

    // The shift open on this till with its figures so far; none when no shift is open.
    QFuture<ApiResult<std::optional<OpenShift>>> current();
    QFuture<ApiResult<Shift>> open(double openingFloat, QString by);
    QFuture<ApiResult<CashMovement>> recordMovement(MovementKind kind, double amount, QString reason, QString by);
    // The drawer opened by hand; false when no shift is open (nothing recorded then).
    QFuture<ApiResult<bool>> recordDrawerOpened(QString reason, QString by);
    // Closes the open shift and issues its Z report: its figures are read on the worker, its
    // lines written on the caller's thread (the window's: they read the language and the
    // settings), then the close is written if the figures still stand. Await it on that thread.
    QCoro::Task<ApiResult<ZReport>> close(QString shiftId, ShiftCount count, QString by, bool asAdministrator);
    QFuture<ApiResult<std::optional<ZReport>>> zReport(QString shiftId);
    // This till's issued Z reports, the latest first.
    QFuture<ApiResult<std::vector<ZReport>>> pastReports(int limit);
    // This till's latest shifts, newest first.
    QFuture<ApiResult<std::vector<Shift>>> recentShifts(int limit);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace shifts
