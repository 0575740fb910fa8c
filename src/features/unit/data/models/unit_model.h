#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

// A unit products are counted in; symbol is "" when the unit has none.
struct UnitModel {
    qint64 id = 0;
    QString name;
    QString symbol;

    // {"id", "name", "symbol"}.
    nlohmann::ordered_json toJson() const;
};
