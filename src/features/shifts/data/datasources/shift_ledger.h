#pragma once

#include "core/utils/failure_kind.h"
#include "features/shifts/data/models/shift_models.h"

#include <SQLiteCpp/Database.h>

#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// The shifts of this till as rows: each function runs on the database worker, inside the
// caller's transaction where it writes, and throws on failure: a refusal the person can act
// on as a KindedError of kind Refusal with the fixed English text below.
namespace shifts::ShiftLedger {

enum class Refusal { noOpenShift, shiftRequired, alreadyOpen, notOpen, badAmount, needsReason, changedWhileClosing };

inline constexpr const char* kNoOpenShift = "No shift is open on this till.";
inline constexpr const char* kShiftRequired = "A sale needs an open shift on this till.";
inline constexpr const char* kAlreadyOpen = "A shift is already open on this till.";
inline constexpr const char* kNotOpen = "This shift is no longer open.";
inline constexpr const char* kBadAmount = "The amount must be a positive number.";
inline constexpr const char* kNeedsReason = "A reason is needed for cash paid in or out.";
inline constexpr const char* kChangedWhileClosing = "The shift changed while it was being closed.";

// This till's id, or "" on a file that names no till.
QString thisTill(SQLite::Database& db);

std::optional<Shift> openShift(SQLite::Database& db);
std::optional<Shift> shiftById(SQLite::Database& db, const QString& id);
// This till's shifts, the newest first.
std::vector<Shift> recentShifts(SQLite::Database& db, int limit);

Shift open(SQLite::Database& db, double openingFloat, const QString& by, const QDateTime& at);

// Paid in or out of the open shift's drawer, with its reason.
CashMovement recordMovement(SQLite::Database& db, MovementKind kind, double amount, const QString& reason,
                            const QString& by, const QDateTime& at);
// The drawer opened without a sale (the "Open drawer" button): recorded in the open shift;
// false when no shift is open, then nothing is written.
bool recordDrawerOpened(SQLite::Database& db, const QString& reason, const QString& by, const QDateTime& at);

// A sale of this till just written: it belongs to the open shift. Without one it belongs to
// none, unless `shiftRequired`, which refuses the sale (kShiftRequired).
void recordSale(SQLite::Database& db, const QString& saleId, bool shiftRequired);
// Money given back for a sale (its amount, tax included), counted in the open shift if any.
void recordRefund(SQLite::Database& db, const QString& saleId, double amount, const QDateTime& at);

// The shift's figures from its rows. A refund goes back by the sale's methods in the
// proportion the sale was paid, the cash part taking what rounding leaves.
ShiftFigures figuresOf(SQLite::Database& db, const QString& shiftId, int decimals);
std::vector<CashMovement> movementsOf(SQLite::Database& db, const QString& shiftId);

// What closing the open shift `shiftId` with its count would issue: its figures, the next
// number of this till's Z reports and the shift as it would close. asAdministrator marks a
// shift closed by the administrator (its opener gone); the report says so. Reads only.
ZReportData closingData(SQLite::Database& db, const QString& shiftId, const ShiftCount& count, const QString& by,
                        const QDateTime& at, bool asAdministrator, int decimals);
// Closes the shift as `drafted` says and issues its Z report with `document`, the lines
// written from it; refuses (kChangedWhileClosing) when the rows now say otherwise. Its number
// is reserved beside the file before the caller's commit (TillWrite::commit confirms it), so
// a restored older file never issues a number again.
ZReport close(SQLite::Database& db, const ZReportData& drafted, const QJsonArray& document);

std::optional<ZReport> zReportOf(SQLite::Database& db, const QString& shiftId);
// This till's issued Z reports, the latest first.
std::vector<ZReport> pastReports(SQLite::Database& db, int limit);

}  // namespace shifts::ShiftLedger
