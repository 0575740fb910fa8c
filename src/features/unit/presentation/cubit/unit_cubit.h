#pragma once

#include "core/state/cubit.h"
#include "features/unit/presentation/cubit/unit_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class UnitLocalDatasource;

// The unit list of one screen. Operations report only through states.
class UnitCubit : public Cubit<UnitState> {
public:
    explicit UnitCubit(std::shared_ptr<UnitLocalDatasource> datasource, QObject* parent = nullptr);

    QCoro::Task<> getUnits();
    QCoro::Task<> addUnit(QString name, QString symbol);
    QCoro::Task<> editUnit(qint64 id, QString name, QString symbol);
    QCoro::Task<> deleteUnit(qint64 id);

private:
    // False, with the failure shown, when another record has the name or the check failed;
    // false too once the holder is gone.
    QCoro::Task<bool> nameIsFree(QString name, std::optional<qint64> excludeId);
    std::shared_ptr<UnitLocalDatasource> datasource_;
};
