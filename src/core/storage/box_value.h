#pragma once

#include <QDateTime>
#include <QString>

#include <any>
#include <variant>

// A box key: a whole number (profiles take the next free one) or a short ASCII text.
using BoxKey = std::variant<quint32, QString>;

// A value of an application type, written field by field by the adapter registered
// under typeId (see BoxTypeAdapter).
struct BoxRecord {
    int typeId = 0;
    std::any value;
};

// What a box entry can hold: null, a whole number, a real, a flag, a text, a date and
// time with its zone flag, or an application record.
using BoxValue = std::variant<std::monostate, qint64, double, bool, QString, QDateTime, BoxRecord>;

// Type bytes of the box file.
namespace BoxValueType {
constexpr quint8 kNull = 0;
constexpr quint8 kInt = 1;  // stored as an IEEE 754 double
constexpr quint8 kDouble = 2;
constexpr quint8 kBool = 3;
constexpr quint8 kString = 4;
constexpr quint8 kDateTimeWithZone = 18;  // milliseconds as a double, then 1 for UTC, 0 for local
constexpr quint8 kFirstRecord = 32;       // adapter typeId 0; typeId n is 32 + n
}  // namespace BoxValueType
