#include "core/database/eta_journal.h"

#include "core/database/issued_numbers_file.h"
#include "core/database/tax_journal.h"

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace EtaJournal {
namespace {

const char* const kStatements[] = {
    R"sql(CREATE TABLE IF NOT EXISTS eta_receipts (
  sequence INTEGER PRIMARY KEY,
  sale_id TEXT NOT NULL,
  receipt_number TEXT NOT NULL UNIQUE,
  uuid TEXT NOT NULL UNIQUE,
  previous_uuid TEXT NOT NULL,
  issued_at TEXT NOT NULL,
  body TEXT NOT NULL,
  qr_text TEXT NOT NULL,
  sent INTEGER NOT NULL DEFAULT 0 CHECK(sent IN (0, 1))
))sql",
    "CREATE INDEX IF NOT EXISTS idx_eta_receipts_sale ON eta_receipts(sale_id)",
    "CREATE TRIGGER IF NOT EXISTS eta_receipts_never_change BEFORE UPDATE ON eta_receipts "
    "WHEN NEW.sequence IS NOT OLD.sequence OR NEW.sale_id IS NOT OLD.sale_id OR NEW.receipt_number IS NOT "
    "OLD.receipt_number OR NEW.uuid IS NOT OLD.uuid OR NEW.previous_uuid IS NOT OLD.previous_uuid OR NEW.issued_at "
    "IS NOT OLD.issued_at OR NEW.body IS NOT OLD.body OR NEW.qr_text IS NOT OLD.qr_text OR NEW.sent < OLD.sent "
    "BEGIN SELECT RAISE(ABORT, 'An issued e-receipt cannot be changed.'); END",
    "CREATE TRIGGER IF NOT EXISTS eta_receipts_never_go BEFORE DELETE ON eta_receipts BEGIN "
    "SELECT RAISE(ABORT, 'An issued e-receipt cannot be deleted.'); END",
};

QString text(SQLite::Statement& row, int column) { return QString::fromStdString(row.getColumn(column).getString()); }

const char* const kNotKept = "The e-receipt numbers could not be kept beside the database.";

QStringList keyOf(const QString& till) { return {till, QStringLiteral("e_receipt")}; }

bool hasJournal(SQLite::Database& db) {
    SQLite::Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'eta_receipts'");
    return exists.executeStep();
}

struct Numbers {
    qint64 issued = 0;    // kept as committed
    qint64 reserved = 0;  // kept before a commit
    qint64 held = 0;      // in the file
    // The last number given: the file's, or past every one kept as issued when the file is
    // older than them (restored), a reserved one included as it may have been committed.
    qint64 last() const { return issued > held ? std::max(issued, reserved) : held; }
};

Numbers numbersOf(SQLite::Database& db, const QString& numbersFile, const QString& till) {
    const QList<qint64> kept =
        IssuedNumbersFile::read(numbersFile, {keyOf(till), IssuedNumbersFile::reservedKey(keyOf(till))}, std::nullopt);
    return {kept[0], kept[1], highestNumber(db, till)};
}

}  // namespace

// Its latest receipt's, as each one's number is past the one before.
qint64 highestNumber(SQLite::Database& db, const QString& till) {
    if (!hasJournal(db)) return 0;
    SQLite::Statement highest(db, "SELECT CAST(substr(receipt_number, length(?1) + 2) AS INTEGER) FROM eta_receipts "
                                  "WHERE substr(receipt_number, 1, length(?1) + 1) = ?1 || '-' "
                                  "ORDER BY sequence DESC LIMIT 1");
    highest.bind(1, till.toStdString());
    if (highest.executeStep() && !highest.getColumn(0).isNull()) return highest.getColumn(0).getInt64();
    return 0;
}

QStringList findings(SQLite::Database& db) {
    QStringList out;
    if (!hasJournal(db)) return out;
    const QString till = TaxJournal::tillCode(db);
    const auto lost = TaxJournal::lostRanges(db, till, QStringLiteral("e_receipt"));
    SQLite::Statement rows(db, "SELECT sequence, receipt_number, uuid, previous_uuid, body FROM eta_receipts "
                               "ORDER BY sequence");
    qint64 expectedSequence = 1;
    std::map<QString, qint64> last;  // by till code
    QString previous;
    while (rows.executeStep()) {
        const qint64 sequence = rows.getColumn(0).getInt64();
        const QString name = text(rows, 1);
        if (sequence != expectedSequence)
            out << QStringLiteral("e-receipts: receipts %1 to %2 are missing before %3")
                       .arg(expectedSequence)
                       .arg(sequence - 1)
                       .arg(name);
        if (EtaReceipt::uuidOf(rows.getColumn(4).getString().c_str()) != text(rows, 2))
            out << QStringLiteral("e-receipts: %1 was edited after it was issued").arg(name);
        if (text(rows, 3) != previous)
            out << QStringLiteral("e-receipts: %1 does not follow the receipt before it (deleted or re-ordered)")
                       .arg(name);
        // Numbered by till code: a till whose code changed numbers on from where its
        // receipts stand, so the first of a later code starts where it is.
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        const QString code = name.left(dash);
        const qint64 number = name.mid(dash + 1).toLongLong();
        if (!last.contains(code)) last[code] = last.empty() ? 0 : number - 1;
        qint64& lastOfCode = last[code];
        // A restore's lost numbers are skipped, once each, where they come.
        if (code == till)
            for (const auto& [from, to] : lost)
                if (from == lastOfCode + 1) lastOfCode = std::max(lastOfCode, to);
        if (number != lastOfCode + 1)
            out << (number <= lastOfCode ? QStringLiteral("e-receipts: %1 is out of order").arg(name)
                                         : QStringLiteral("e-receipts: numbers before %1 are missing").arg(name));
        lastOfCode = std::max(lastOfCode, number);
        previous = text(rows, 2);
        expectedSequence = sequence + 1;
    }
    out << TaxJournal::missingIssued(db, {QStringLiteral("e_receipt")});
    return out;
}

void ensure(SQLite::Database& db) {
    for (const char* statement : kStatements) db.exec(statement);
    const QString numbersFile = TaxJournal::numbersFilePath(db);
    if (numbersFile.isEmpty() || sqlite3_get_autocommit(db.getHandle()) == 0) return;
    // At an open: a number reserved and not in the file is a crash before its commit, given
    // again; one in the file whose confirmation was lost is issued. A restored file keeps the
    // numbers past it.
    const QString till = TaxJournal::tillCode(db);
    const Numbers numbers = numbersOf(db, numbersFile, till);
    const qint64 last = numbers.last();
    if (numbers.issued != last || numbers.reserved != last)
        IssuedNumbersFile::put(numbersFile, {{keyOf(till), last}, {IssuedNumbersFile::reservedKey(keyOf(till)), last}},
                               kNotKept);
}

Issued issue(SQLite::Database& db, const QString& saleId, EtaReceipt::Input input) {
    ensure(db);
    qint64 sequence = 1;
    QString previous;
    {
        SQLite::Statement last(db, "SELECT sequence, uuid FROM eta_receipts ORDER BY sequence DESC LIMIT 1");
        if (last.executeStep()) {
            sequence = last.getColumn(0).getInt64() + 1;
            previous = text(last, 1);
        }
    }
    // Numbered past every number this till kept, so a restored older file never repeats one
    // (nor, the number being part of it, its UUID).
    const QString till = TaxJournal::tillCode(db);
    const QString numbersFile = TaxJournal::numbersFilePath(db);
    const qint64 number =
        numbersFile.isEmpty() ? sequence : std::max(sequence, numbersOf(db, numbersFile, till).last() + 1);
    input.receiptNumber = QStringLiteral("%1-%2").arg(till).arg(number, 6, 10, QLatin1Char('0'));
    if (input.seller.deviceSerial.isEmpty()) input.seller.deviceSerial = TaxJournal::tillCode(db);
    const EtaReceipt::Receipt receipt = EtaReceipt::build(input, previous);
    Issued issued{input.receiptNumber, receipt.uuid, receipt.qrText, EtaReceipt::issueTime(input.issuedAt)};
    SQLite::Statement insert(db, "INSERT INTO eta_receipts (sequence, sale_id, receipt_number, uuid, previous_uuid, "
                                 "issued_at, body, qr_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, int64_t(sequence));
    insert.bind(2, saleId.toStdString());
    insert.bind(3, issued.number.toStdString());
    insert.bind(4, issued.uuid.toStdString());
    insert.bind(5, previous.toStdString());
    insert.bind(6, issued.issuedAt.toStdString());
    insert.bind(7, receipt.json.toStdString());
    insert.bind(8, issued.qrText.toStdString());
    insert.exec();
    // Written at every sale, as the till's next numbers are.
    IssuedNumbersFile::reserve(
        db, numbersFile, keyOf(till), number, kNotKept,
        [uuid = issued.uuid.toStdString()](SQLite::Database& file) {
            SQLite::Statement query(file, "SELECT 1 FROM eta_receipts WHERE uuid = ?");
            query.bind(1, uuid);
            return query.executeStep();
        },
        IssuedNumbersFile::Write::renamed);
    return issued;
}

Issued issuedFor(SQLite::Database& db, const QString& saleId) {
    if (!hasJournal(db)) return {};
    SQLite::Statement query(db, "SELECT receipt_number, uuid, qr_text, issued_at FROM eta_receipts WHERE sale_id = ? "
                                "ORDER BY sequence DESC LIMIT 1");
    query.bind(1, saleId.toStdString());
    if (!query.executeStep()) return {};
    return {text(query, 0), text(query, 1), text(query, 2), text(query, 3)};
}

QByteArray unsent(SQLite::Database& db) {
    ensure(db);
    QByteArray out = "{\"receipts\":[";
    SQLite::Statement rows(db, "SELECT body FROM eta_receipts WHERE sent = 0 ORDER BY sequence");
    bool first = true;
    while (rows.executeStep()) {
        if (!first) out += ',';
        first = false;
        out += QByteArray::fromStdString(rows.getColumn(0).getString());
    }
    out += "]}";
    return out;
}

}  // namespace EtaJournal
