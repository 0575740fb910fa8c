#pragma once

#include "core/utils/eta_receipt.h"

#include <SQLiteCpp/Database.h>

#include <QByteArray>
#include <QString>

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

// The receipts not yet sent, oldest first, as the format's submission body:
// {"receipts":[...]} with each receipt's JSON as issued.
QByteArray unsent(SQLite::Database& db);

}  // namespace EtaJournal
