#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

// Which till's sales, and which shift's, a reading keeps. None of either keeps every sale.
// The current shift is the one open on the chosen till (on this till when none is chosen),
// looked up at each reading, so it follows a shift closed and another opened.
struct SaleOrigin {
    std::optional<QString> tillId;
    std::optional<QString> shiftId;
    bool currentShift = false;

    bool any() const { return tillId || shiftId || currentShift; }
    bool byShift() const { return shiftId || currentShift; }
    bool operator==(const SaleOrigin&) const = default;
};

// The tills and shifts the file knows, and the SQL that keeps one till's or shift's sales.
// Other tills' sales and shifts arrive in the file from the shop server, so none of it
// assumes that a till or a shift is this one's.
namespace SaleOrigins {

struct Till {
    QString id;
    QString code;  // "T2": this till's own, else the prefix of its newest sale's number
    bool thisTill = false;
    bool operator==(const Till&) const = default;
};

struct ShiftEntry {
    QString id;
    QString tillId;
    int number = 0;  // its place among its till's shifts in the order they opened, from 1
    QDateTime openedAt;
    bool open = false;
    bool operator==(const ShiftEntry&) const = default;
};

// This till first, then the others by code.
std::vector<Till> tills(SQLite::Database& db);
// The till's latest shifts, newest first.
std::vector<ShiftEntry> shifts(SQLite::Database& db, const QString& tillId, int limit);

struct Condition {
    QString sql;  // empty when the origin keeps every sale
    QVariantList args;
};
// " AND …" over the sale whose id is `saleId` and whose till is `saleTill` (SQL expressions
// such as "s.id", "s.till_id"), with its bound values.
Condition condition(const SaleOrigin& origin, const QString& saleId, const QString& saleTill);

}  // namespace SaleOrigins
