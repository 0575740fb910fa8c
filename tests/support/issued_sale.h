#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

class TestDatabase;

// A sale with its documents, written as the point of sale writes one: the till's sale number,
// the sale's row (11.50 with 1.50 VAT), its tax invoice and its e-receipt, in one write that
// commits as every writer commits (TillWrite::commit).
namespace IssuedSale {

struct Numbers {
    QString sale;     // "T1-000001"
    QString invoice;  // "T1-INV-000001"
    QString receipt;  // "T1-000001"
    QString receiptUuid;
};

// The invoice's content carries n, so the same n rung up again is the same sale's content.
Numbers sell(SQLite::Database& db, int n);
Numbers sell(TestDatabase& db, int n);

}  // namespace IssuedSale
