#pragma once

#include <QString>

// The library's order; manual orders by name.
enum class CharacteristicsSort { manual };

inline QString characteristicsSortName(CharacteristicsSort) { return QStringLiteral("manual"); }
