#include "core/database/tax_journal.h"

#include "core/database/eta_journal.h"
#include "core/database/issued_numbers_file.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

#include <sqlite3.h>

#include <map>
#include <optional>

namespace TaxJournal {
namespace {

const char* const kTable = R"sql(CREATE TABLE IF NOT EXISTS tax_documents (
  sequence INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL CHECK(kind IN ('invoice','credit_note','restore')),
  number INTEGER NOT NULL CHECK(number > 0),
  till_code TEXT NOT NULL,
  sale_id TEXT NOT NULL,
  refers_to TEXT NOT NULL DEFAULT '',
  issued_at TEXT NOT NULL,
  content TEXT NOT NULL,
  previous_hash TEXT NOT NULL,
  hash TEXT NOT NULL,
  UNIQUE (kind, till_code, number)
))sql";

const char* const kGuards[] = {
    "CREATE INDEX IF NOT EXISTS idx_tax_documents_sale ON tax_documents(sale_id)",
    "CREATE TRIGGER IF NOT EXISTS tax_documents_never_change BEFORE UPDATE ON tax_documents BEGIN "
    "SELECT RAISE(ABORT, 'An issued tax document cannot be changed.'); END",
    "CREATE TRIGGER IF NOT EXISTS tax_documents_never_go BEFORE DELETE ON tax_documents BEGIN "
    "SELECT RAISE(ABORT, 'An issued tax document cannot be deleted.'); END",
    "CREATE TRIGGER IF NOT EXISTS tax_documents_keep_their_sale BEFORE DELETE ON sales "
    "WHEN EXISTS (SELECT 1 FROM tax_documents WHERE sale_id = OLD.id) BEGIN "
    "SELECT RAISE(ABORT, 'A sale with an issued tax invoice cannot be deleted.'); END",
};

constexpr const char* kGenesis = "0000000000000000000000000000000000000000000000000000000000000000";

const char* kindName(Kind kind) { return kind == Kind::invoice ? "invoice" : "credit_note"; }
const char* kindPrefix(const QString& kind) {
    if (kind == QLatin1String("invoice")) return "INV";
    return kind == QLatin1String("credit_note") ? "CRN" : "RST";
}

bool hasTable(SQLite::Database& db, const char* name) {
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, name);
    return query.executeStep();
}

QString numberText(const QString& till, const QString& kind, qint64 number) {
    return QStringLiteral("%1-%2-%3").arg(till, QLatin1String(kindPrefix(kind))).arg(number, 6, 10, QLatin1Char('0'));
}

// A document's number as printed: an e-receipt's has no kind in it ("T1-000021").
QString documentName(const QString& till, const QString& kind, qint64 number) {
    if (kind == QLatin1String("e_receipt"))
        return QStringLiteral("%1-%2").arg(till).arg(number, 6, 10, QLatin1Char('0'));
    return numberText(till, kind, number);
}

QString text(SQLite::Statement& row, int column) { return QString::fromStdString(row.getColumn(column).getString()); }

qint64 highestInFile(SQLite::Database& db, const QString& till, const QString& kind) {
    SQLite::Statement highest(db, "SELECT MAX(number) FROM tax_documents WHERE kind = ? AND till_code = ?");
    highest.bind(1, kind.toStdString());
    highest.bind(2, till.toStdString());
    if (highest.executeStep() && !highest.getColumn(0).isNull()) return highest.getColumn(0).getInt64();
    return 0;
}

// The highest number a restore row of the file says was lost, for the till and kind.
qint64 lostInFile(SQLite::Database& db, const QString& till, const QString& kind) {
    qint64 highest = 0;
    for (const auto& range : lostRanges(db, till, kind)) highest = std::max(highest, range.second);
    return highest;
}

// The highest number of the kind the file holds or a recorded restore lost.
qint64 heldInFile(SQLite::Database& db, const QString& till, const QString& kind) {
    const qint64 inFile =
        kind == QLatin1String("e_receipt") ? EtaJournal::highestNumber(db, till) : highestInFile(db, till, kind);
    return std::max(inFile, lostInFile(db, till, kind));
}

// Key of the mark a restore leaves in the kept numbers' file: a till's code is letters and
// digits only, so it names no till.
const char* const kRestoreMark = "restored-from";
// The field naming the backup in the program's own restore record; a restore the program did
// not make has none, so its presence is what tells the two kinds of record apart.
const QLatin1String kBackupField("backup");
const char* const kNotKept = "The tax invoice numbers could not be kept beside the database.";

Issued insertDocument(SQLite::Database& db, const QString& kindText, qint64 number, const QString& till,
                      const QString& saleId, const QString& refersTo, const QJsonObject& content,
                      const QDateTime& issuedAt);

}  // namespace

QString numbersFilePath(SQLite::Database& db) {
    return IssuedNumbersFile::beside(db, QStringLiteral("tax_numbers.json"));
}

std::vector<std::pair<qint64, qint64>> lostRanges(SQLite::Database& db, const QString& till, const QString& kind) {
    std::vector<std::pair<qint64, qint64>> ranges;
    if (!hasTable(db, "tax_documents")) return ranges;
    SQLite::Statement rows(db, "SELECT content FROM tax_documents WHERE kind = 'restore' AND till_code = ? "
                               "ORDER BY sequence");
    rows.bind(1, till.toStdString());
    while (rows.executeStep()) {
        const QJsonObject lost = QJsonDocument::fromJson(rows.getColumn(0).getString().c_str()).object();
        if (lost.value(QStringLiteral("kind")).toString() == kind)
            ranges.emplace_back(qint64(lost.value(QStringLiteral("from")).toDouble(0)),
                                qint64(lost.value(QStringLiteral("to")).toDouble(0)));
    }
    return ranges;
}

void markRestore(const QString& databasePath, const QString& backupName, const QDate& on) {
    const QString numbersFile = QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("tax_numbers.json"));
    IssuedNumbersFile::putEntry(
        numbersFile, QLatin1String(kRestoreMark),
        QJsonObject{{kBackupField, backupName},
                    {QStringLiteral("on"), on.toString(Qt::ISODate)},
                    {QStringLiteral("mark"), QUuid::createUuid().toString(QUuid::WithoutBraces)}},
        "The restore could not be recorded beside the database.");
}

namespace {

struct FileNumbers {
    qint64 issued = 0;    // committed, as far as the kept file knows
    qint64 reserved = 0;  // kept before a commit that may not have happened
};

FileNumbers fileNumbersOf(const QString& numbersFile, const QString& till, const QString& kind) {
    const QStringList key{till, kind};
    const QList<qint64> numbers =
        IssuedNumbersFile::read(numbersFile, {key, IssuedNumbersFile::reservedKey(key)}, std::nullopt);
    return {numbers[0], numbers[1]};
}

bool outsideTransaction(SQLite::Database& db) { return sqlite3_get_autocommit(db.getHandle()) != 0; }

bool markRecorded(SQLite::Database& db, const QString& mark) {
    SQLite::Statement query(
        db, "SELECT 1 FROM tax_documents WHERE kind = 'restore' AND json_extract(content, '$.mark') = ?");
    query.bind(1, mark.toStdString());
    return query.executeStep();
}

const QString kKinds[] = {QStringLiteral("invoice"), QStringLiteral("credit_note"), QStringLiteral("e_receipt")};

}  // namespace

void ensure(SQLite::Database& db) {
    db.exec(kTable);
    for (const char* guard : kGuards) db.exec(guard);
    const QString numbersFile = numbersFilePath(db);
    if (numbersFile.isEmpty()) return;
    const QString till = tillCode(db);
    // Inside a transaction the file may hold documents not yet committed: only an open
    // settles the kept numbers and records the program's restore.
    const bool opening = outsideTransaction(db);
    const QJsonObject mark =
        opening ? IssuedNumbersFile::entry(numbersFile, QLatin1String(kRestoreMark)) : QJsonObject();
    const bool restored = !mark.isEmpty() || IssuedNumbersFile::olderThanTillNextNumbers(db);
    std::optional<SQLite::Transaction> own;
    if (opening) own.emplace(db);
    const auto nextRestore = [&] { return highestInFile(db, till, QStringLiteral("restore")) + 1; };
    if (!mark.isEmpty() && !markRecorded(db, mark.value(QStringLiteral("mark")).toString()))
        insertDocument(db, QStringLiteral("restore"), nextRestore(), till, QString(), QString(), mark,
                       QDateTime::currentDateTime());
    QList<std::pair<QStringList, qint64>> settled;
    for (const QString& kind : kKinds) {
        const FileNumbers kept = fileNumbersOf(numbersFile, till, kind);
        qint64 held = heldInFile(db, till, kind);
        if (restored && kept.issued > held) {
            // The restore's break, once. A number only reserved then may have been committed
            // in the lost file too.
            const qint64 to = std::max(kept.issued, kept.reserved);
            const QJsonObject lost{{QStringLiteral("kind"), kind},
                                   {QStringLiteral("from"), double(held + 1)},
                                   {QStringLiteral("to"), double(to)}};
            insertDocument(db, QStringLiteral("restore"), nextRestore(), till, QString(), QString(), lost,
                           QDateTime::currentDateTime());
            held = to;
        }
        // A number reserved and not in the file is a crash before its commit: given again. One
        // in the file whose confirmation was lost is issued. One kept as issued stays so, in
        // the file or not. The e-receipts settle their own (EtaJournal::ensure).
        const qint64 issued = std::max(kept.issued, held);
        if (opening && kind != QLatin1String("e_receipt") && (kept.issued != issued || kept.reserved != issued)) {
            const QStringList key{till, kind};
            settled << std::pair{key, issued} << std::pair{IssuedNumbersFile::reservedKey(key), issued};
        }
    }
    if (own) own->commit();
    if (!settled.isEmpty()) IssuedNumbersFile::put(numbersFile, settled, kNotKept);
    if (!mark.isEmpty()) IssuedNumbersFile::putEntry(numbersFile, QLatin1String(kRestoreMark), QJsonObject(), kNotKept);
}

int issuedAfter(SQLite::Database& file, const QString& numbersFile) {
    bool journal = false;
    {
        SQLite::Statement query(file, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tax_documents'");
        journal = query.executeStep();
    }
    const QString till = tillCode(file);
    qint64 lost = 0;
    for (const QString& kind : {QStringLiteral("invoice"), QStringLiteral("credit_note")}) {
        const qint64 held = journal ? heldInFile(file, till, kind) : 0;
        const FileNumbers kept = fileNumbersOf(numbersFile, till, kind);
        lost += std::max<qint64>(0, std::max(kept.issued, kept.reserved) - held);
    }
    return int(lost);
}

QString tillCode(SQLite::Database& db) {
    if (hasTable(db, "till")) {
        try {
            SQLite::Statement query(db, "SELECT till_code FROM till LIMIT 1");
            if (query.executeStep() && !query.getColumn(0).getString().empty()) return text(query, 0);
        } catch (const std::exception&) {
            // a till table of another shape: the default code
        }
    }
    return QStringLiteral("T1");
}

QByteArray canonical(qint64 sequence, const QString& uuid, const QString& kind, qint64 number, const QString& till,
                     const QString& saleId, const QString& refersTo, const QString& issuedAt, const QString& content,
                     const QString& previousHash) {
    const QStringList parts{QString::number(sequence),
                            uuid,
                            kind,
                            QString::number(number),
                            till,
                            saleId,
                            refersTo,
                            issuedAt,
                            content,
                            previousHash};
    return parts.join(QLatin1Char('\n')).toUtf8();
}

Issued issue(SQLite::Database& db, Kind kind, const QString& saleId, const QString& refersTo,
             const QJsonObject& content, const QDateTime& issuedAt) {
    ensure(db);
    const QString till = tillCode(db);
    const QString kindText = QString::fromLatin1(kindName(kind));
    // Past every number kept as issued too: one whose document is no longer in the file is
    // never issued again.
    const qint64 number =
        std::max(heldInFile(db, till, kindText), fileNumbersOf(numbersFilePath(db), till, kindText).issued) + 1;
    const Issued issued = insertDocument(db, kindText, number, till, saleId, refersTo, content, issuedAt);
    IssuedNumbersFile::reserve(db, numbersFilePath(db), {till, kindText}, number, kNotKept,
                               [uuid = issued.uuid.toStdString()](SQLite::Database& file) {
                                   SQLite::Statement query(file, "SELECT 1 FROM tax_documents WHERE uuid = ?");
                                   query.bind(1, uuid);
                                   return query.executeStep();
                               });
    return issued;
}

namespace {

Issued insertDocument(SQLite::Database& db, const QString& kindText, qint64 number, const QString& till,
                      const QString& saleId, const QString& refersTo, const QJsonObject& content,
                      const QDateTime& issuedAt) {
    Issued issued;
    QString previous = QString::fromLatin1(kGenesis);
    {
        SQLite::Statement last(db, "SELECT sequence, hash FROM tax_documents ORDER BY sequence DESC LIMIT 1");
        if (last.executeStep()) {
            issued.sequence = last.getColumn(0).getInt64();
            previous = text(last, 1);
        }
        ++issued.sequence;
    }
    issued.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    issued.number = numberText(till, kindText, number);
    issued.kind = kindText;
    issued.content = content;
    const QString when = issuedAt.toOffsetFromUtc(issuedAt.offsetFromUtc()).toString(Qt::ISODate);
    issued.issuedAt = when;
    const QString body = QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
    issued.hash = QString::fromLatin1(QCryptographicHash::hash(canonical(issued.sequence, issued.uuid, kindText, number,
                                                                         till, saleId, refersTo, when, body, previous),
                                                               QCryptographicHash::Sha256)
                                          .toHex());
    SQLite::Statement insert(db, "INSERT INTO tax_documents (sequence, uuid, kind, number, till_code, sale_id, "
                                 "refers_to, issued_at, content, previous_hash, hash) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, int64_t(issued.sequence));
    insert.bind(2, issued.uuid.toStdString());
    insert.bind(3, kindText.toStdString());
    insert.bind(4, int64_t(number));
    insert.bind(5, till.toStdString());
    insert.bind(6, saleId.toStdString());
    insert.bind(7, refersTo.toStdString());
    insert.bind(8, when.toStdString());
    insert.bind(9, body.toStdString());
    insert.bind(10, previous.toStdString());
    insert.bind(11, issued.hash.toStdString());
    insert.exec();
    return issued;
}

}  // namespace

namespace {

Issued issuedOf(SQLite::Statement& row) {
    Issued found;
    found.sequence = row.getColumn(0).getInt64();
    found.uuid = text(row, 1);
    found.number = numberText(text(row, 2), text(row, 6), row.getColumn(3).getInt64());
    found.hash = text(row, 4);
    found.content = QJsonDocument::fromJson(row.getColumn(5).getString().c_str()).object();
    found.issuedAt = text(row, 7);
    found.kind = text(row, 6);
    return found;
}

constexpr const char* kIssuedColumns = "SELECT sequence, uuid, till_code, number, hash, content, kind, issued_at "
                                       "FROM tax_documents ";

}  // namespace

Issued issuedFor(SQLite::Database& db, const QString& saleId, Kind kind) {
    if (!hasTable(db, "tax_documents")) return {};
    SQLite::Statement query(
        db, std::string(kIssuedColumns) + "WHERE sale_id = ? AND kind = ? ORDER BY sequence DESC LIMIT 1");
    query.bind(1, saleId.toStdString());
    query.bind(2, kindName(kind));
    if (!query.executeStep()) return {};
    return issuedOf(query);
}

std::vector<Issued> allFor(SQLite::Database& db, const QString& saleId) {
    std::vector<Issued> out;
    if (!hasTable(db, "tax_documents")) return out;
    SQLite::Statement query(
        db, std::string(kIssuedColumns) + "WHERE sale_id = ? AND kind IN ('invoice', 'credit_note') ORDER BY sequence");
    query.bind(1, saleId.toStdString());
    while (query.executeStep()) out.push_back(issuedOf(query));
    return out;
}

namespace {

// Walks the chain: what is wrong into out, each restore's break into restores.
void walk(SQLite::Database& db, QStringList& out, QStringList& restores) {
    if (!hasTable(db, "tax_documents")) return;
    SQLite::Statement rows(db, "SELECT sequence, uuid, kind, number, till_code, sale_id, refers_to, issued_at, "
                               "content, previous_hash, hash FROM tax_documents ORDER BY sequence");
    QString previous = QString::fromLatin1(kGenesis);
    qint64 expectedSequence = 1;
    std::map<std::pair<QString, QString>, qint64> lastNumber;  // (till, kind) → number
    bool namedRestore = false;  // the restore rows being read follow the program's own mark
    while (rows.executeStep()) {
        const qint64 sequence = rows.getColumn(0).getInt64();
        const QString kind = text(rows, 2);
        const qint64 number = rows.getColumn(3).getInt64();
        const QString till = text(rows, 4);
        const QString name = numberText(till, kind, number);
        const QString stored = text(rows, 10);
        const QString recomputed = QString::fromLatin1(
            QCryptographicHash::hash(canonical(sequence, text(rows, 1), kind, number, till, text(rows, 5),
                                               text(rows, 6), text(rows, 7), text(rows, 8), text(rows, 9)),
                                     QCryptographicHash::Sha256)
                .toHex());
        if (sequence != expectedSequence)
            out << QStringLiteral("tax journal: documents %1 to %2 are missing before %3")
                       .arg(expectedSequence)
                       .arg(sequence - 1)
                       .arg(name);
        if (recomputed != stored) out << QStringLiteral("tax journal: %1 was edited after it was issued").arg(name);
        if (text(rows, 9) != previous)
            out << QStringLiteral("tax journal: %1 does not follow the document before it (deleted or re-ordered)")
                       .arg(name);
        qint64& last = lastNumber[{till, kind}];
        if (number != last + 1) {
            if (number <= last)
                out << QStringLiteral("tax journal: %1 is out of order").arg(name);
            else
                out << QStringLiteral("tax journal: numbers before %1 are missing").arg(name);
        }
        last = std::max(last, number);
        if (kind != QLatin1String("restore")) {
            namedRestore = false;
        } else {
            const QJsonObject lost = QJsonDocument::fromJson(text(rows, 8).toUtf8()).object();
            if (lost.contains(kBackupField)) {
                restores << QStringLiteral("restored on %1 from %2")
                                .arg(lost.value(QStringLiteral("on")).toString(), lost.value(kBackupField).toString());
                namedRestore = true;
            } else {
                const QString lostKind = lost.value(QStringLiteral("kind")).toString();
                const auto from = qint64(lost.value(QStringLiteral("from")).toDouble(0));
                const auto to = qint64(lost.value(QStringLiteral("to")).toDouble(0));
                // The program's own restore says which backup it came from, and that is the
                // note; the numbers it lost stay in the journal. Only a restore the program did
                // not make is described by what it lost.
                if (!namedRestore)
                    restores << QStringLiteral("%1: restore recorded at %2: %3 to %4 were issued after the "
                                               "restored backup was made and are not in this file")
                                    .arg(lostKind == QLatin1String("e_receipt") ? QStringLiteral("e-receipts")
                                                                                : QStringLiteral("tax journal"),
                                         text(rows, 7), documentName(till, lostKind, from),
                                         documentName(till, lostKind, to));
                qint64& lastLost = lastNumber[{till, lostKind}];
                if (from == lastLost + 1) lastLost = std::max(lastLost, to);
            }
        }
        previous = stored;
        expectedSequence = sequence + 1;
    }
}

}  // namespace

QStringList findings(SQLite::Database& db) {
    QStringList out, restores;
    walk(db, out, restores);
    out << missingIssued(db, {QStringLiteral("invoice"), QStringLiteral("credit_note")});
    return out;
}

QStringList missingIssued(SQLite::Database& db, const QStringList& kinds) {
    QStringList out;
    const QString numbersFile = numbersFilePath(db);
    if (numbersFile.isEmpty() || IssuedNumbersFile::olderThanTillNextNumbers(db)) return out;
    const QString till = tillCode(db);
    for (const QString& kind : kinds) {
        const FileNumbers kept = fileNumbersOf(numbersFile, till, kind);
        const qint64 held = heldInFile(db, till, kind);
        if (kept.issued > held)
            out << QStringLiteral("%1: %2 to %3 were issued and are not in this file (deleted)")
                       .arg(kind == QLatin1String("e_receipt") ? QStringLiteral("e-receipts")
                                                               : QStringLiteral("tax journal"),
                            documentName(till, kind, held + 1), documentName(till, kind, kept.issued));
    }
    return out;
}

QSet<QString> edited(SQLite::Database& db) {
    QSet<QString> out;
    if (!hasTable(db, "tax_documents")) return out;
    SQLite::Statement rows(db, "SELECT sequence, uuid, kind, number, till_code, sale_id, refers_to, issued_at, "
                               "content, previous_hash, hash FROM tax_documents");
    while (rows.executeStep()) {
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(
                canonical(rows.getColumn(0).getInt64(), text(rows, 1), text(rows, 2), rows.getColumn(3).getInt64(),
                          text(rows, 4), text(rows, 5), text(rows, 6), text(rows, 7), text(rows, 8), text(rows, 9)),
                QCryptographicHash::Sha256)
                .toHex());
        if (hash != text(rows, 10)) out << text(rows, 1);
    }
    return out;
}

QStringList notes(SQLite::Database& db) {
    QStringList out, restores;
    walk(db, out, restores);
    return restores;
}

}  // namespace TaxJournal
