#pragma once

#include "core/state/cubit.h"
#include "features/unit/presentation/cubit/unit_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class UnitRepository;

// The unit list of one screen. Operations report only through states.
class UnitCubit : public Cubit<UnitState> {
public:
    explicit UnitCubit(std::shared_ptr<UnitRepository> repository, QObject* parent = nullptr);

    QCoro::Task<> getUnits();
    QCoro::Task<> addUnit(QString name, QString symbol);
    QCoro::Task<> editUnit(qint64 id, QString name, QString symbol);
    QCoro::Task<> deleteUnit(qint64 id);

private:
    std::shared_ptr<UnitRepository> repository_;
};
