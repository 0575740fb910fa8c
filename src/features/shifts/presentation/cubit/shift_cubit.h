#pragma once

#include "core/state/cubit.h"
#include "core/utils/api_error_model.h"
#include "features/shifts/data/datasources/shift_datasource.h"
#include "features/shifts/data/models/shift_models.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace shifts {

enum class ShiftStatus { loading, ready, working, failure };
// What the last finished action was, for one-off reactions (a message, the Z report).
enum class ShiftAction { none, opened, moved, closed, drawer };

struct ShiftState {
    ShiftStatus status = ShiftStatus::loading;
    ShiftAction action = ShiftAction::none;
    std::optional<OpenShift> open;
    std::optional<ZReport> closedReport;  // the report the last close issued
    std::vector<ZReport> pastReports;     // this till's latest Z reports, the latest first
    ApiErrorModel error;                  // the last failure, its kind a ShiftLedger::Refusal when refused
    int serial = 0;                       // grows with every finished action
};

// The shift panel's state: the open shift with its X figures, and the actions on it.
class ShiftCubit : public Cubit<ShiftState> {
public:
    // How many past Z reports the panel lists.
    static constexpr int kPastReports = 20;

    explicit ShiftCubit(std::shared_ptr<ShiftDatasource> datasource, QObject* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> open(double openingFloat, QString by);
    QCoro::Task<> move(MovementKind kind, double amount, QString reason, QString by);
    QCoro::Task<> closeShift(ShiftCount count, QString by, bool asAdministrator);
    QCoro::Task<> recordDrawerOpened(QString reason, QString by);

    ShiftDatasource& datasource() const { return *datasource_; }

private:
    QCoro::Task<> finish(ShiftAction action, std::optional<ZReport> report = std::nullopt);
    void fail(const ApiErrorModel& error);
    // Shows that an action runs; the actions that refuse a second one meanwhile check for it.
    void showWorking();
    // Awaits a write, then shows its failure or reads the figures again after action.
    template <typename Pending>
    QCoro::Task<> afterWrite(Pending write, ShiftAction action);

    std::shared_ptr<ShiftDatasource> datasource_;
};

}  // namespace shifts
