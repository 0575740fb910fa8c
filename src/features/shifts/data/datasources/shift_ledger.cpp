#include "features/shifts/data/datasources/shift_ledger.h"

#include "core/database/issued_numbers_file.h"
#include "core/database/tax_journal.h"
#include "core/state/effective_settings.h"
#include "core/utils/money.h"
#include "core/utils/stored_time.h"
#include "core/utils/vat.h"
#include "features/shifts/data/models/z_report_text.h"

#include <SQLiteCpp/Statement.h>

#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <map>

namespace shifts::ShiftLedger {

namespace {

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }
std::string text(const QString& value) { return value.toStdString(); }
QString column(SQLite::Statement& row, int index) {
    return row.getColumn(index).isNull() ? QString() : QString::fromStdString(row.getColumn(index).getString());
}
QDateTime timeOf(const QString& stored) { return QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
std::optional<double> optionalReal(SQLite::Statement& row, int index) {
    if (row.getColumn(index).isNull()) return std::nullopt;
    return row.getColumn(index).getDouble();
}

const char* const kShiftColumns =
    "SELECT id, till_id, opened_at, opened_by, opening_float, closed_at, closed_by, closed_by_admin, counted_cash, "
    "expected_cash, difference, close_note FROM shifts ";

Shift shiftOf(SQLite::Statement& row) {
    Shift shift;
    shift.id = column(row, 0);
    shift.tillId = column(row, 1);
    shift.openedAt = timeOf(column(row, 2));
    shift.openedBy = column(row, 3);
    shift.openingFloat = row.getColumn(4).getDouble();
    if (!row.getColumn(5).isNull()) shift.closedAt = timeOf(column(row, 5));
    shift.closedBy = column(row, 6);
    shift.closedByAdmin = row.getColumn(7).getInt() != 0;
    shift.countedCash = optionalReal(row, 8);
    shift.expectedCash = optionalReal(row, 9);
    shift.difference = optionalReal(row, 10);
    shift.note = column(row, 11);
    return shift;
}

const char* kindName(MovementKind kind) {
    switch (kind) {
    case MovementKind::paidIn: return "paid_in";
    case MovementKind::paidOut: return "paid_out";
    case MovementKind::drawerOpened: break;
    }
    return "drawer_opened";
}

MovementKind kindOf(const QString& name) {
    if (name == QLatin1String("paid_in")) return MovementKind::paidIn;
    if (name == QLatin1String("paid_out")) return MovementKind::paidOut;
    return MovementKind::drawerOpened;
}

bool validAmount(double amount) { return std::isfinite(amount) && amount > 0 && amount < 1e13; }

// How a sale was paid: each method's part in smallest units, in the order they were stored.
using Parts = std::vector<std::pair<QString, qint64>>;

void addTo(std::vector<MethodTotals>& methods, const QString& method, qint64 sales, qint64 refunds) {
    for (MethodTotals& known : methods) {
        if (known.method != method) continue;
        known.sales += sales;
        known.refunds += refunds;
        return;
    }
    methods.push_back({method, sales, refunds});
}

// The refund split over the parts in their proportion, half away from zero; cash takes
// what the others leave, so the parts add up to the refund exactly.
Parts splitRefund(qint64 refund, const Parts& paid) {
    qint64 total = 0;
    for (const auto& part : paid) total += part.second;
    Parts back;
    if (paid.empty()) return back;
    if (total <= 0) {
        back.push_back({paid.front().first, refund});
        return back;
    }
    qint64 given = 0;
    int cashIndex = -1;
    for (const auto& [method, amount] : paid) {
        if (method == QLatin1String("cash") && cashIndex < 0) {
            cashIndex = int(back.size());
            back.push_back({method, 0});
            continue;
        }
        const long double exact = (long double)refund * amount / total;
        const qint64 share = qint64(std::llround(exact));
        back.push_back({method, share});
        given += share;
    }
    if (cashIndex >= 0)
        back[std::size_t(cashIndex)].second = refund - given;
    else
        back.back().second += refund - given;
    return back;
}

QString tillCodeOf(SQLite::Database& db) { return TaxJournal::tillCode(db); }

QString storeName(SQLite::Database& db) {
    try {
        SQLite::Statement query(db, "SELECT store_name FROM settings ORDER BY id LIMIT 1");
        if (query.executeStep()) return column(query, 0);
    } catch (const std::exception&) {
        // a settings table of another shape: no name
    }
    return {};
}

// The Z numbers this till issued are kept beside the file with its tax documents' numbers.
QStringList zNumberKey(SQLite::Database& db) { return {tillCodeOf(db), QStringLiteral("z_report")}; }

// Past every number the file holds and, when the file is older than the numbers kept as
// issued (a restored backup), past those and any reserved with them, which may have been
// issued in the lost file. A number only reserved past the file's is a close that never
// committed: it is given again, so a crash leaves no gap.
qint64 nextZNumber(SQLite::Database& db, const QString& tillId) {
    SQLite::Statement highest(db, "SELECT COALESCE(MAX(number), 0) FROM z_reports WHERE till_id = ?");
    highest.bind(1, text(tillId));
    highest.executeStep();
    const qint64 held = highest.getColumn(0).getInt64();
    const QString numbersFile = TaxJournal::numbersFilePath(db);
    if (numbersFile.isEmpty()) return held + 1;
    const QStringList key = zNumberKey(db);
    const QList<qint64> kept =
        IssuedNumbersFile::read(numbersFile, {key, IssuedNumbersFile::reservedKey(key)}, std::nullopt);
    return (kept[0] > held ? std::max(kept[0], kept[1]) : held) + 1;
}

}  // namespace

QString thisTill(SQLite::Database& db) {
    SQLite::Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'till'");
    if (!table.executeStep()) return {};
    SQLite::Statement query(db, "SELECT till_id FROM till LIMIT 1");
    return query.executeStep() ? column(query, 0) : QString();
}

std::optional<Shift> openShift(SQLite::Database& db) {
    SQLite::Statement query(db, std::string(kShiftColumns) + "WHERE till_id = ? AND closed_at IS NULL");
    query.bind(1, text(thisTill(db)));
    if (!query.executeStep()) return std::nullopt;
    return shiftOf(query);
}

std::optional<Shift> shiftById(SQLite::Database& db, const QString& id) {
    SQLite::Statement query(db, std::string(kShiftColumns) + "WHERE id = ?");
    query.bind(1, text(id));
    if (!query.executeStep()) return std::nullopt;
    return shiftOf(query);
}

std::vector<Shift> recentShifts(SQLite::Database& db, int limit) {
    SQLite::Statement query(
        db, std::string(kShiftColumns) + "WHERE till_id = ? ORDER BY opened_at DESC, rowid DESC LIMIT ?");
    query.bind(1, text(thisTill(db)));
    query.bind(2, limit);
    std::vector<Shift> shifts;
    while (query.executeStep()) shifts.push_back(shiftOf(query));
    return shifts;
}

Shift open(SQLite::Database& db, double openingFloat, const QString& by, const QDateTime& at) {
    if (!std::isfinite(openingFloat) || openingFloat < 0 || openingFloat >= 1e13)
        throw std::invalid_argument("The opening float must be zero or a positive number.");
    if (openShift(db)) throw KindedError(Refusal::alreadyOpen, kAlreadyOpen);
    SQLite::Statement insert(db, "INSERT INTO shifts (id, till_id, opened_at, opened_by, opening_float) "
                                 "VALUES (?, ?, ?, ?, ?)");
    const std::string id = newId();
    insert.bind(1, id);
    insert.bind(2, text(thisTill(db)));
    insert.bind(3, text(storedLocalTime(at)));
    insert.bind(4, text(by.trimmed()));
    insert.bind(5, Money::rounded(openingFloat, EffectiveSettings::moneyDecimals()));
    insert.exec();
    return *shiftById(db, QString::fromStdString(id));
}

CashMovement recordMovement(SQLite::Database& db, MovementKind kind, double amount, const QString& reason,
                            const QString& by, const QDateTime& at) {
    // Stored at the money's decimals; an amount that rounds to nothing is no movement.
    if (kind != MovementKind::drawerOpened) amount = Money::rounded(amount, EffectiveSettings::moneyDecimals());
    if (kind != MovementKind::drawerOpened && !validAmount(amount)) throw KindedError(Refusal::badAmount, kBadAmount);
    if (kind != MovementKind::drawerOpened && reason.trimmed().isEmpty())
        throw KindedError(Refusal::needsReason, kNeedsReason);
    const std::optional<Shift> shift = openShift(db);
    if (!shift) throw KindedError(Refusal::noOpenShift, kNoOpenShift);
    CashMovement movement{QString::fromStdString(newId()),
                          kind,
                          kind == MovementKind::drawerOpened ? 0 : amount,
                          reason.trimmed(),
                          by.trimmed(),
                          at};
    SQLite::Statement insert(db, "INSERT INTO shift_cash_movements (id, shift_id, kind, amount, reason, created_by, "
                                 "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, text(movement.id));
    insert.bind(2, text(shift->id));
    insert.bind(3, kindName(kind));
    insert.bind(4, movement.amount);
    insert.bind(5, text(movement.reason));
    insert.bind(6, text(movement.by));
    insert.bind(7, text(storedLocalTime(at)));
    insert.exec();
    return movement;
}

bool recordDrawerOpened(SQLite::Database& db, const QString& reason, const QString& by, const QDateTime& at) {
    if (!openShift(db)) return false;
    recordMovement(db, MovementKind::drawerOpened, 0, reason, by, at);
    return true;
}

void recordSale(SQLite::Database& db, const QString& saleId, bool shiftRequired) {
    const std::optional<Shift> shift = openShift(db);
    if (!shift) {
        if (shiftRequired) throw KindedError(Refusal::shiftRequired, kShiftRequired);
        return;
    }
    SQLite::Statement insert(db, "INSERT INTO shift_sales (sale_id, shift_id) VALUES (?, ?)");
    insert.bind(1, text(saleId));
    insert.bind(2, text(shift->id));
    insert.exec();
}

void recordRefund(SQLite::Database& db, const QString& saleId, double amount, const QDateTime& at) {
    const std::optional<Shift> shift = openShift(db);
    if (!shift || !(amount > 0)) return;
    SQLite::Statement insert(db,
                             "INSERT INTO shift_refunds (shift_id, sale_id, amount, created_at) VALUES (?, ?, ?, ?)");
    insert.bind(1, text(shift->id));
    insert.bind(2, text(saleId));
    insert.bind(3, Money::rounded(amount, EffectiveSettings::moneyDecimals()));
    insert.bind(4, text(storedLocalTime(at)));
    insert.exec();
}

ShiftFigures figuresOf(SQLite::Database& db, const QString& shiftId, int decimals) {
    ShiftFigures figures;
    figures.decimals = decimals;
    const auto units = [decimals](double amount) { return Vat::toUnits(amount, decimals); };
    const std::optional<Shift> shift = shiftById(db, shiftId);
    if (!shift) throw std::runtime_error("The shift was not found.");
    figures.openingFloat = units(shift->openingFloat);

    // Each sale's parts as stored; a sale paid in one method without parts is that method
    // for its whole amount as sold (what stays sold plus what part refunds gave back).
    const auto partsOf = [&](const char* sql) {
        std::map<QString, Parts> parts;
        SQLite::Statement rows(db, sql);
        rows.bind(1, text(shiftId));
        while (rows.executeStep())
            parts[column(rows, 0)].push_back({column(rows, 1), units(rows.getColumn(2).getDouble())});
        return parts;
    };
    const char* const kWholeSale =
        "s.total_amount + (SELECT TOTAL(r.total_amount) FROM sale_refunds r WHERE r.sale_id = s.id)";
    std::map<QString, Parts> sold = partsOf(
        "SELECT ss.sale_id, p.method, p.amount FROM shift_sales ss JOIN sale_payments p ON p.sale_id = ss.sale_id "
        "WHERE ss.shift_id = ? ORDER BY p.rowid");
    {
        SQLite::Statement sales(db, std::string("SELECT s.id, COALESCE(s.payment_method, 'cash'), ") + kWholeSale +
                                        ", s.tax_amount + (SELECT TOTAL(r.tax_amount) FROM sale_refunds r "
                                        "WHERE r.sale_id = s.id) FROM shift_sales ss JOIN sales s ON s.id = ss.sale_id "
                                        "WHERE ss.shift_id = ?");
        sales.bind(1, text(shiftId));
        while (sales.executeStep()) {
            ++figures.salesCount;
            figures.salesAmount += units(sales.getColumn(2).getDouble());
            figures.vatAmount += units(sales.getColumn(3).getDouble());
            const QString id = column(sales, 0);
            Parts& parts = sold[id];
            if (parts.empty()) parts.push_back({column(sales, 1), units(sales.getColumn(2).getDouble())});
            for (const auto& [method, amount] : parts) {
                if (method == QLatin1String("cash"))
                    figures.cashSales += amount;
                else
                    addTo(figures.otherMethods, method, amount, 0);
            }
        }
    }
    {
        // Refunds given in this shift, of sales of any shift, split by how each sale was paid.
        std::map<QString, Parts> paid =
            partsOf("SELECT DISTINCT r.sale_id, p.method, p.amount, p.rowid FROM shift_refunds r "
                    "JOIN sale_payments p ON p.sale_id = r.sale_id WHERE r.shift_id = ? ORDER BY p.rowid");
        SQLite::Statement refunds(db, std::string("SELECT r.sale_id, COALESCE(s.payment_method, 'cash'), r.amount, ") +
                                          kWholeSale +
                                          " FROM shift_refunds r LEFT JOIN sales s ON s.id = r.sale_id "
                                          "WHERE r.shift_id = ? ORDER BY r.id");
        refunds.bind(1, text(shiftId));
        while (refunds.executeStep()) {
            ++figures.refundsCount;
            Parts parts = paid[column(refunds, 0)];
            if (parts.empty()) parts.push_back({column(refunds, 1), units(refunds.getColumn(3).getDouble())});
            for (const auto& [method, amount] : splitRefund(units(refunds.getColumn(2).getDouble()), parts)) {
                if (method == QLatin1String("cash"))
                    figures.cashRefunds += amount;
                else
                    addTo(figures.otherMethods, method, 0, amount);
            }
        }
    }
    for (const CashMovement& movement : movementsOf(db, shiftId)) {
        if (movement.kind == MovementKind::paidIn) figures.paidIn += units(movement.amount);
        if (movement.kind == MovementKind::paidOut) figures.paidOut += units(movement.amount);
        if (movement.kind == MovementKind::drawerOpened) ++figures.drawerOpenings;
    }
    return figures;
}

std::vector<CashMovement> movementsOf(SQLite::Database& db, const QString& shiftId) {
    SQLite::Statement rows(db, "SELECT id, kind, amount, reason, created_by, created_at FROM shift_cash_movements "
                               "WHERE shift_id = ? ORDER BY created_at, rowid");
    rows.bind(1, text(shiftId));
    std::vector<CashMovement> movements;
    while (rows.executeStep())
        movements.push_back({column(rows, 0), kindOf(column(rows, 1)), rows.getColumn(2).getDouble(), column(rows, 3),
                             column(rows, 4), timeOf(column(rows, 5))});
    return movements;
}

ZReportData closingData(SQLite::Database& db, const QString& shiftId, const ShiftCount& count, const QString& by,
                        const QDateTime& at, bool asAdministrator, int decimals) {
    const std::optional<Shift> open = openShift(db);
    if (!open || open->id != shiftId) throw KindedError(Refusal::notOpen, kNotOpen);
    if (count.countedCash &&
        (!std::isfinite(*count.countedCash) || *count.countedCash < 0 || *count.countedCash >= 1e13))
        throw std::invalid_argument("The counted cash must be zero or a positive number.");
    if (!count.countedCash && !asAdministrator) throw std::invalid_argument("The counted cash is needed to close.");

    ZReportData report;
    report.figures = figuresOf(db, shiftId, decimals);
    const ShiftFigures& figures = report.figures;
    Shift& closed = report.closed;
    closed = *open;
    closed.closedAt = at;
    closed.closedBy = by.trimmed();
    closed.closedByAdmin = asAdministrator;
    closed.note = count.note.trimmed();
    closed.expectedCash = figures.money(figures.expectedCash());
    if (count.countedCash) {
        const qint64 counted = Vat::toUnits(*count.countedCash, decimals);
        closed.countedCash = figures.money(counted);
        closed.difference = figures.money(counted - figures.expectedCash());
    }
    report.count = count;
    report.count.note = closed.note;
    report.number = nextZNumber(db, open->tillId);
    report.numberText = ZReportText::numberText(tillCodeOf(db), report.number);
    report.storeName = storeName(db);
    return report;
}

ZReport close(SQLite::Database& db, const ZReportData& drafted, const QJsonArray& document) {
    const Shift& closed = drafted.closed;
    const ZReportData now = closingData(db, closed.id, drafted.count, closed.closedBy, *closed.closedAt,
                                        closed.closedByAdmin, drafted.figures.decimals);
    if (now.figures != drafted.figures || now.number != drafted.number || now.storeName != drafted.storeName)
        throw KindedError(Refusal::changedWhileClosing, kChangedWhileClosing);

    QJsonArray denominations;
    for (const auto& [value, pieces] : drafted.count.denominations)
        if (pieces > 0) denominations.append(QJsonArray{value, pieces});

    SQLite::Statement update(db,
                             "UPDATE shifts SET closed_at = ?, closed_by = ?, closed_by_admin = ?, counted_cash = ?, "
                             "expected_cash = ?, difference = ?, close_note = ?, denominations = ? WHERE id = ?");
    update.bind(1, text(storedLocalTime(*closed.closedAt)));
    update.bind(2, text(closed.closedBy));
    update.bind(3, closed.closedByAdmin ? 1 : 0);
    if (closed.countedCash)
        update.bind(4, *closed.countedCash);
    else
        update.bind(4);
    update.bind(5, *closed.expectedCash);
    if (closed.difference)
        update.bind(6, *closed.difference);
    else
        update.bind(6);
    update.bind(7, text(closed.note));
    if (denominations.isEmpty())
        update.bind(8);
    else
        update.bind(8, QJsonDocument(denominations).toJson(QJsonDocument::Compact).toStdString());
    update.bind(9, text(closed.id));
    update.exec();

    ZReport report;
    report.shiftId = closed.id;
    report.issuedAt = *closed.closedAt;
    report.figures = drafted.figures;
    report.number = drafted.number;
    report.numberText = drafted.numberText;
    report.document = document;
    SQLite::Statement insert(db, "INSERT INTO z_reports (shift_id, till_id, number, issued_at, figures, document) "
                                 "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, text(closed.id));
    insert.bind(2, text(closed.tillId));
    insert.bind(3, static_cast<int64_t>(report.number));
    insert.bind(4, text(storedLocalTime(report.issuedAt)));
    insert.bind(5, QJsonDocument(report.figures.toJson()).toJson(QJsonDocument::Compact).toStdString());
    insert.bind(6, QJsonDocument(report.document).toJson(QJsonDocument::Compact).toStdString());
    insert.exec();
    IssuedNumbersFile::reserve(db, TaxJournal::numbersFilePath(db), zNumberKey(db), report.number,
                               "The Z report numbers could not be kept beside the database.",
                               [id = text(closed.id)](SQLite::Database& file) {
                                   SQLite::Statement query(file, "SELECT 1 FROM z_reports WHERE shift_id = ?");
                                   query.bind(1, id);
                                   return query.executeStep();
                               });
    return report;
}

std::vector<ZReport> pastReports(SQLite::Database& db, int limit) {
    SQLite::Statement query(db, "SELECT shift_id FROM z_reports WHERE till_id = ? ORDER BY number DESC LIMIT ?");
    query.bind(1, text(thisTill(db)));
    query.bind(2, limit);
    std::vector<ZReport> reports;
    while (query.executeStep())
        if (std::optional<ZReport> report = zReportOf(db, column(query, 0))) reports.push_back(std::move(*report));
    return reports;
}

std::optional<ZReport> zReportOf(SQLite::Database& db, const QString& shiftId) {
    SQLite::Statement query(db, "SELECT number, issued_at, figures, document FROM z_reports WHERE shift_id = ?");
    query.bind(1, text(shiftId));
    if (!query.executeStep()) return std::nullopt;
    ZReport report;
    report.shiftId = shiftId;
    report.number = query.getColumn(0).getInt64();
    report.numberText = ZReportText::numberText(tillCodeOf(db), report.number);
    report.issuedAt = timeOf(column(query, 1));
    report.figures = ShiftFigures::fromJson(QJsonDocument::fromJson(column(query, 2).toUtf8()).object());
    report.document = QJsonDocument::fromJson(column(query, 3).toUtf8()).array();
    return report;
}

}  // namespace shifts::ShiftLedger
