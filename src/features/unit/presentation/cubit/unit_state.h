#pragma once

#include "features/unit/data/models/unit_model.h"

#include <QList>
#include <QString>

#include <variant>

struct UnitInitial {};
struct UnitLoading {};
struct GetUnitSuccess {
    QList<UnitModel> units;
};
struct UnitFailure {
    QString message;
};
struct UnitUpdateSuccess {};
struct UnitDeleteSuccess {};

// Every emitted state counts as new, even when equal to the previous one.
using UnitState =
    std::variant<UnitInitial, UnitLoading, GetUnitSuccess, UnitFailure, UnitUpdateSuccess, UnitDeleteSuccess>;
