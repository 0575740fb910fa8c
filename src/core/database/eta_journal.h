#pragma once

#include "core/utils/eta_receipt.h"

#include <SQLiteCpp/Database.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The e-receipts this till issued for the Egyptian tax authority, in order, each chained to
// the one before through its previousUUID, kept until they are sent (this program does not
// send them: see the README). Triggers refuse any change but marking one sent, and any
// deletion. The till's highest receipt number is also kept in "tax_numbers.json" beside the
// file, reserved before the sale commits and issued after, as the tax journal keeps its own:
// a crash before the commit leaves no gap, and a restored older file numbers on past it.
namespace EtaJournal {

struct Issued {
    QString number;  // "T1-000001"
    QString uuid;
    QString qrText;
    QString issuedAt;  // as the receipt writes it
};

// Creates the journal and its guards when missing; on every open.
void ensure(SQLite::Database& db);

// Issues the sale's receipt inside the caller's transaction: the till's next number, chained
// to the last receipt issued.
Issued issue(SQLite::Database& db, const QString& saleId, EtaReceipt::Input input);

// The receipt issued for a sale; none: empty uuid.
Issued issuedFor(SQLite::Database& db, const QString& saleId);

// The highest number of the till's receipts the file holds ("T1-000021": 21); 0 for none or
// without the journal.
qint64 highestNumber(SQLite::Database& db, const QString& till);

// One line per receipt out of its place in the chain (a receipt missing before it, its
// previousUUID not the UUID of the one before), per receipt whose UUID is not its content's
// (edited), per number missing or out of order (numbers a recorded restore lost are not
// missing), and per number kept beside the file as issued that the file lacks; none when the
// chain is whole. A file without the journal has nothing to report.
QStringList findings(SQLite::Database& db);

// The receipts not yet sent, oldest first, as the format's submission body:
// {"receipts":[...]} with each receipt's JSON as issued.
QByteArray unsent(SQLite::Database& db);

}  // namespace EtaJournal
