#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace shifts {

// A payment method's money in a shift, in the currency's smallest units.
struct MethodTotals {
    QString method;  // as stored: "cash", "card"
    qint64 sales = 0;
    qint64 refunds = 0;
    qint64 net() const { return sales - refunds; }
    bool operator==(const MethodTotals&) const = default;
};

// What the drawer should hold and what went through the till, in whole smallest units of
// `decimals` decimals, so the sum is exact however many sales it adds.
struct ShiftFigures {
    int decimals = 2;
    qint64 openingFloat = 0;
    qint64 cashSales = 0;
    qint64 cashRefunds = 0;
    qint64 paidIn = 0;
    qint64 paidOut = 0;
    // Every method but cash, in the order of their first use.
    std::vector<MethodTotals> otherMethods;
    int salesCount = 0;
    // The shift's sales as they were sold (what part refunds later gave back included), tax
    // included, and the tax in them, from the amounts each sale stored.
    qint64 salesAmount = 0;
    qint64 vatAmount = 0;
    int refundsCount = 0;
    int drawerOpenings = 0;

    qint64 expectedCash() const { return openingFloat + cashSales - cashRefunds + paidIn - paidOut; }
    // An amount of smallest units as money.
    double money(qint64 units) const;

    QJsonObject toJson() const;
    static ShiftFigures fromJson(const QJsonObject& json);
    bool operator==(const ShiftFigures&) const = default;
};

struct Shift {
    QString id;
    QString tillId;
    QDateTime openedAt;
    QString openedBy;
    double openingFloat = 0;
    std::optional<QDateTime> closedAt;
    QString closedBy;
    bool closedByAdmin = false;
    std::optional<double> countedCash;
    std::optional<double> expectedCash;
    std::optional<double> difference;
    QString note;
    bool isOpen() const { return !closedAt.has_value(); }
};

enum class MovementKind { paidIn, paidOut, drawerOpened };

struct CashMovement {
    QString id;
    MovementKind kind = MovementKind::paidIn;
    double amount = 0;
    QString reason;
    QString by;
    QDateTime at;
};

// The closing report as issued: its number on the till, its figures and the lines it
// printed, which every reprint shows again unchanged.
struct ZReport {
    QString shiftId;
    qint64 number = 0;
    QString numberText;  // "T1-Z-000007"
    QDateTime issuedAt;
    ShiftFigures figures;
    QJsonArray document;
};

// How the drawer was counted at the close: the cash counted (none for an administrator
// closing a shift nobody counted), the note and, when counted note by note, each
// denomination's count.
struct ShiftCount {
    std::optional<double> countedCash;
    QString note;
    std::vector<std::pair<double, int>> denominations;
};

// What a close issues: the shift as it closes, its figures, its number and what its report
// prints besides. Read from the rows before the close, the report's lines are written from it
// on the window's thread, and the close issues them only if its own reading is the same.
struct ZReportData {
    Shift closed;
    ShiftFigures figures;
    qint64 number = 0;
    QString numberText;
    QString storeName;
    ShiftCount count;  // as stated: the note trimmed
};

// The shift that is open on this till with its figures so far and its cash movements.
struct OpenShift {
    Shift shift;
    ShiftFigures figures;
    std::vector<CashMovement> movements;
};

}  // namespace shifts
