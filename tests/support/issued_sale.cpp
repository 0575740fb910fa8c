#include "support/issued_sale.h"

#include "core/database/eta_journal.h"
#include "core/database/tax_journal.h"
#include "core/sync/till_write.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QJsonObject>

namespace IssuedSale {

namespace {

EtaReceipt::Input receiptInput(int n) {
    EtaReceipt::Input input;
    input.issuedAt = QDateTime(QDate(2026, 3, 4), QTime(10, 15), Qt::UTC).addSecs(n);
    input.seller = {QStringLiteral("123456789"), QStringLiteral("0"), QStringLiteral("Nile"), QStringLiteral("T1")};
    input.vatRate = 14;
    input.lines = {{QStringLiteral("A"), QStringLiteral("Tea"), 2, 0, 1000, 140}};
    return input;
}

}  // namespace

Numbers sell(SQLite::Database& db, int n) {
    SQLite::Transaction transaction(db);
    till_sync::TillWrite till(db);
    Numbers issued;
    issued.sale = QString::fromStdString(till.number(till_sync::Series::Sale));
    const QString sale = QStringLiteral("sale-") + issued.sale;
    SQLite::Statement row(db, "INSERT INTO sales (id, number, till_id, subtotal, tax_enabled, tax_percentage, "
                              "tax_amount, total_amount) VALUES (?, ?, ?, 11.5, 1, 15, 1.5, 11.5)");
    row.bind(1, sale.toStdString());
    row.bind(2, issued.sale.toStdString());
    row.bind(3, till.tillId());
    row.exec();
    issued.invoice = TaxJournal::issue(db, TaxJournal::Kind::invoice, sale, QString(),
                                       QJsonObject{{QStringLiteral("total"), n},
                                                   {QStringLiteral("includingVat"), QStringLiteral("11.50")},
                                                   {QStringLiteral("vat"), QStringLiteral("1.50")}},
                                       QDateTime::currentDateTime())
                         .number;
    const EtaJournal::Issued receipt = EtaJournal::issue(db, sale, receiptInput(n));
    issued.receipt = receipt.number;
    issued.receiptUuid = receipt.uuid;
    till.commit(transaction);
    return issued;
}

Numbers sell(TestDatabase& db, int n) {
    return TestEnv::wait(db.service().run([n](SQLite::Database& file) { return sell(file, n); }));
}

}  // namespace IssuedSale
