#include "core/database/tax_journal.h"

#include "core/database/kept_numbers.h"

#include <SQLiteCpp/Statement.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUuid>

#include <sqlite3.h>

#include <map>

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
    SQLite::Statement rows(db, "SELECT content FROM tax_documents WHERE kind = 'restore' AND till_code = ?");
    rows.bind(1, till.toStdString());
    qint64 highest = 0;
    while (rows.executeStep()) {
        const QJsonObject lost = QJsonDocument::fromJson(rows.getColumn(0).getString().c_str()).object();
        if (lost.value(QStringLiteral("kind")).toString() == kind)
            highest = std::max(highest, qint64(lost.value(QStringLiteral("to")).toDouble(0)));
    }
    return highest;
}

Issued insertDocument(SQLite::Database& db, const QString& kindText, qint64 number, const QString& till,
                      const QString& saleId, const QString& refersTo, const QJsonObject& content,
                      const QDateTime& issuedAt);

}  // namespace

QString counterPath(SQLite::Database& db) { return KeptNumbers::beside(db, QStringLiteral("tax_numbers.json")); }

namespace {

struct Kept {
    qint64 issued = 0;    // committed, as far as the kept file knows
    qint64 reserved = 0;  // kept before a commit that may not have happened
};

Kept keptOf(const QString& counter, const QString& till, const QString& kind) {
    const QStringList key{till, kind};
    const QList<qint64> numbers = KeptNumbers::read(counter, {key, KeptNumbers::reservedKey(key)}, std::nullopt);
    return {numbers[0], numbers[1]};
}

bool outsideTransaction(SQLite::Database& db) { return sqlite3_get_autocommit(db.getHandle()) != 0; }

}  // namespace

void ensure(SQLite::Database& db) {
    db.exec(kTable);
    for (const char* guard : kGuards) db.exec(guard);
    const QString counter = counterPath(db);
    if (counter.isEmpty()) return;
    const QString till = tillCode(db);
    QList<std::pair<QStringList, qint64>> settled;
    for (const QString& kind : {QStringLiteral("invoice"), QStringLiteral("credit_note")}) {
        const Kept kept = keptOf(counter, till, kind);
        qint64 held = std::max(highestInFile(db, till, kind), lostInFile(db, till, kind));
        if (kept.issued > held) {
            // A file older than the numbers issued: the restore's break, once. A number only
            // reserved then may have been committed in the lost file too.
            const qint64 to = std::max(kept.issued, kept.reserved);
            const QJsonObject lost{{QStringLiteral("kind"), kind},
                                   {QStringLiteral("from"), double(held + 1)},
                                   {QStringLiteral("to"), double(to)}};
            insertDocument(db, QStringLiteral("restore"), highestInFile(db, till, QStringLiteral("restore")) + 1, till,
                           QString(), QString(), lost, QDateTime::currentDateTime());
            held = to;
        }
        // A number reserved and not in the file is a crash before its commit: given again. One
        // in the file whose confirmation was lost is issued. Inside a transaction the file may
        // hold documents not yet committed, so only an open settles them.
        if (outsideTransaction(db) && (kept.issued != held || kept.reserved != held)) {
            const QStringList key{till, kind};
            settled << std::pair{key, held} << std::pair{KeptNumbers::reservedKey(key), held};
        }
    }
    if (!settled.isEmpty())
        KeptNumbers::put(counter, settled, "The tax invoice numbers could not be kept beside the database.");
}

int issuedAfter(SQLite::Database& file, const QString& counterFile) {
    bool journal = false;
    {
        SQLite::Statement query(file, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tax_documents'");
        journal = query.executeStep();
    }
    const QString till = tillCode(file);
    qint64 lost = 0;
    for (const QString& kind : {QStringLiteral("invoice"), QStringLiteral("credit_note")}) {
        const qint64 held = journal ? std::max(highestInFile(file, till, kind), lostInFile(file, till, kind)) : 0;
        const Kept kept = keptOf(counterFile, till, kind);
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
    const qint64 number = std::max(highestInFile(db, till, kindText), lostInFile(db, till, kindText)) + 1;
    const Issued issued = insertDocument(db, kindText, number, till, saleId, refersTo, content, issuedAt);
    KeptNumbers::reserve(db, counterPath(db), {till, kindText}, number,
                         "The tax invoice numbers could not be kept beside the database.",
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
        if (kind == QLatin1String("restore")) {
            const QJsonObject lost = QJsonDocument::fromJson(text(rows, 8).toUtf8()).object();
            const QString lostKind = lost.value(QStringLiteral("kind")).toString();
            const auto from = qint64(lost.value(QStringLiteral("from")).toDouble(0));
            const auto to = qint64(lost.value(QStringLiteral("to")).toDouble(0));
            restores << QStringLiteral("tax journal: restore recorded at %1: %2 to %3 were issued after the restored "
                                       "backup was made and are not in this file")
                            .arg(text(rows, 7), numberText(till, lostKind, from), numberText(till, lostKind, to));
            qint64& lastLost = lastNumber[{till, lostKind}];
            if (from == lastLost + 1) lastLost = std::max(lastLost, to);
        }
        previous = stored;
        expectedSequence = sequence + 1;
    }
}

}  // namespace

QStringList findings(SQLite::Database& db) {
    QStringList out, restores;
    walk(db, out, restores);
    return out;
}

QStringList notes(SQLite::Database& db) {
    QStringList out, restores;
    walk(db, out, restores);
    return restores;
}

}  // namespace TaxJournal
