// Invoice and e-receipt numbers across a crash at every step of issuing and across a restore
// of an older copy of the file.

#include "core/database/consistency_check.h"
#include "core/database/eta_journal.h"
#include "core/database/issued_numbers_file.h"
#include "core/database/search_fold_function.h"
#include "core/database/tax_journal.h"
#include "core/sync/till_write.h"
#include "support/issued_sale.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

namespace {

using IssuedPair = IssuedSale::Numbers;

IssuedPair issuePair(SQLite::Database& db, int n) { return IssuedSale::sell(db, n); }

IssuedPair issuePair(TestDatabase& db, int n) { return IssuedSale::sell(db, n); }

// Numbers 1..count with none missing, of the sales, of the invoices and of the e-receipts,
// and each e-receipt naming the one before it.
void expectWholeNumbersAndChains(TestDatabase& db) {
    EXPECT_EQ(db.scalar("SELECT count(*) = MAX(CAST(substr(number, 4) AS INTEGER)) FROM sales"), "1");
    EXPECT_EQ(db.scalar("SELECT count(*) = MAX(number) FROM tax_documents WHERE kind = 'invoice'"), "1");
    EXPECT_EQ(db.scalar("SELECT count(*) = MAX(CAST(substr(receipt_number, 4) AS INTEGER)) FROM eta_receipts"), "1");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM eta_receipts r JOIN eta_receipts p ON p.sequence = r.sequence - 1 "
                        "WHERE r.previous_uuid <> p.uuid"),
              "0");
}

// A till opening the file (as the database service does) and selling in a process of its
// own, forked, until the seam kills it (kill -9) at the nth pass of the step.
void sellUntilKilled(const QString& path, const char* stopStep, int stopAt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int passes = 0;
        const auto stop = [&](const char* step) {
            if (std::strcmp(step, stopStep) == 0 && ++passes == stopAt) ::kill(::getpid(), SIGKILL);
        };
        IssuedNumbersFile::setStepSeam(stop);
        try {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            SearchFoldFunction::install(db);
            TaxJournal::ensure(db);
            EtaJournal::ensure(db);
            for (int n = 0; n < 20; ++n) {
                stop("before");
                issuePair(db, n);
            }
        } catch (...) {
        }
        ::_exit(3);  // not stopped: the parent fails the round
    }
    int status = 0;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not stopped at " << stopStep << " " << stopAt;
}

}  // namespace

// A till killed before a sale, after its numbers were kept as reserved, between the commit
// and their confirmation and after it, at a random sale of each run, 60 times: the invoice
// and e-receipt numbers have no gap, the chains are whole, no restore was recorded and the
// check finds nothing, not even a note.
TEST(DocumentNumbers, AKillAtEveryStepLeavesNoGap) {
    TestDatabase db;
    issuePair(db, 0);
    TestEnv::wait(db.service().close());
    const char* const steps[] = {"before", "reserved", "committed", "confirmed"};
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    for (int round = 0; round < 60; ++round) {
        const char* step = steps[round % 4];
        // Two reservations a sale: the invoice's and the e-receipt's.
        const int at = 1 + int(random() % (std::strcmp(step, "reserved") == 0 ? 6 : 3));
        SCOPED_TRACE(testing::Message() << "round " << round);
        sellUntilKilled(db.path(), step, at);
        if (HasFatalFailure()) return;
    }
    TestEnv::wait(db.service().reopen());
    const IssuedPair last = issuePair(db, 1000);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tax_documents WHERE kind = 'restore'"), "0");
    expectWholeNumbersAndChains(db);
    EXPECT_EQ(last.invoice.toStdString(),
              "T1-INV-" + db.scalar("SELECT printf('%06d', MAX(number)) FROM tax_documents"));
    TestEnv::wait(db.service().run([](SQLite::Database& file) {
        EXPECT_EQ(ConsistencyCheck::findings(file), QStringList());
        EXPECT_EQ(ConsistencyCheck::notes(file), QStringList());
    }));
}

// An older copy of the file put back after three more sales: the restore is recorded once
// and reported as a note, not a fault; the next invoice and e-receipt carry on past the
// numbers the restore lost, and no e-receipt UUID comes again.
TEST(DocumentNumbers, ARestoreIsRecordedAndRepeatsNoNumberNorUuid) {
    TestDatabase db;
    QSet<QString> uuids;
    for (int n = 0; n < 2; ++n) uuids << issuePair(db, n).receiptUuid;
    QTemporaryDir backups;
    const QString backup = backups.filePath(QStringLiteral("backup.db"));
    db.exec("VACUUM INTO '" + backup.toStdString() + "'");
    for (int n = 2; n < 5; ++n) uuids << issuePair(db, n).receiptUuid;

    TestEnv::wait(db.service().close());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(db.path() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::copy(backup, db.path()));
    TestEnv::wait(db.service().reopen());
    // The same sales again, as the till would ring them up: the same content.
    for (int n = 2; n < 5; ++n) {
        const IssuedPair again = issuePair(db, n);
        EXPECT_EQ(again.invoice, QStringLiteral("T1-INV-%1").arg(n + 4, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(again.receipt, QStringLiteral("T1-%1").arg(n + 4, 6, 10, QLatin1Char('0')));
        EXPECT_FALSE(uuids.contains(again.receiptUuid)) << again.receipt.toStdString();
        uuids << again.receiptUuid;
    }
    TestEnv::wait(db.service().reopen());
    // One break for the invoices, one for the e-receipts.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tax_documents WHERE kind = 'restore'"), "2");
    TestEnv::wait(db.service().run([](SQLite::Database& file) {
        EXPECT_EQ(ConsistencyCheck::findings(file), QStringList());
        const QStringList notes = ConsistencyCheck::notes(file);
        ASSERT_EQ(notes.size(), 2);
        EXPECT_TRUE(notes[0].startsWith(QStringLiteral("tax journal: restore recorded at ")));
        EXPECT_TRUE(notes[0].endsWith(QStringLiteral(": T1-INV-000003 to T1-INV-000005 were issued after the restored "
                                                     "backup was made and are not in this file")))
            << notes[0].toStdString();
        EXPECT_TRUE(notes[1].startsWith(QStringLiteral("e-receipts: restore recorded at ")));
        EXPECT_TRUE(notes[1].endsWith(QStringLiteral(": T1-000003 to T1-000005 were issued after the restored "
                                                     "backup was made and are not in this file")))
            << notes[1].toStdString();
    }));
}

// A gap in the invoice numbers no restore accounts for still fails the check.
TEST(DocumentNumbers, AGapWithoutARecordedRestoreIsAFinding) {
    TestDatabase db;
    for (int n = 0; n < 3; ++n) issuePair(db, n);
    QTemporaryDir copies;
    const std::string copy = copies.filePath(QStringLiteral("copy.db")).toStdString();
    db.exec("VACUUM INTO '" + copy + "'");
    SQLite::Database file(copy, SQLite::OPEN_READWRITE);
    file.exec("DROP TRIGGER tax_documents_never_go");
    file.exec("DELETE FROM tax_documents WHERE number = 2");
    const QStringList found = ConsistencyCheck::findings(file);
    EXPECT_TRUE(found.contains(QStringLiteral("tax journal: numbers before T1-INV-000003 are missing")))
        << found.join(u'\n').toStdString();
    EXPECT_EQ(ConsistencyCheck::notes(file), QStringList());
}

namespace {

// The check as --check-data runs it: on a read-only connection of its own.
QStringList checkedAsCommandLine(const QString& path, QStringList* notes = nullptr) {
    SQLite::Database file(path.toStdString(), SQLite::OPEN_READONLY);
    SearchFoldFunction::install(file);
    if (notes) *notes = ConsistencyCheck::notes(file);
    return ConsistencyCheck::findings(file);
}

}  // namespace

// A till killed at every step of a sale, 20 times each at one of the run's first two sales
// (140 kills; 200 with the test above): before it, once its invoice's and e-receipt's numbers are kept as reserved, once
// its own counters are, just after the commit, once its own counters are kept as given and
// once the documents' numbers are. The sale, invoice and e-receipt numbers have no gap, the
// e-receipts' chain is whole, no restore was recorded and the check as --check-data runs it
// finds nothing, not even a note.
TEST(DocumentNumbers, KillsAtEveryStepOfASaleLeaveNoGap) {
    TestDatabase db;
    issuePair(db, 0);
    TestEnv::wait(db.service().close());
    const struct {
        const char* step;
        int perSale;  // how often a sale passes it
    } steps[] = {{"before", 1},         {"reserved", 2},  {"till_reserved", 1}, {"till_committed", 1},
                 {"till_confirmed", 1}, {"committed", 1}, {"confirmed", 1}};
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    int kills = 0;
    for (int round = 0; round < 20; ++round) {
        for (const auto& step : steps) {
            const int at = 1 + int(random() % unsigned(2 * step.perSale));
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step.step << " at " << at);
            sellUntilKilled(db.path(), step.step, at);
            if (HasFatalFailure()) return;
            ++kills;
        }
    }
    EXPECT_EQ(kills, 140);
    EXPECT_EQ(checkedAsCommandLine(db.path()).join(u'\n').toStdString(), "");
    TestEnv::wait(db.service().reopen());
    const IssuedPair last = issuePair(db, 1000);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tax_documents WHERE kind = 'restore'"), "0");
    expectWholeNumbersAndChains(db);
    EXPECT_EQ(last.sale.toStdString(), "T1-" + db.scalar("SELECT printf('%06d', count(*)) FROM sales"));
    EXPECT_EQ(last.invoice.toStdString(), "T1-INV-" + db.scalar("SELECT printf('%06d', count(*)) FROM tax_documents"));
    EXPECT_EQ(last.receipt.toStdString(), "T1-" + db.scalar("SELECT printf('%06d', count(*)) FROM eta_receipts"));
    TestEnv::wait(db.service().close());
    QStringList notes;
    EXPECT_EQ(checkedAsCommandLine(db.path(), &notes), QStringList());
    EXPECT_EQ(notes, QStringList());

    // Then the program puts back a copy made before three more sales: the restore, with the
    // backup it came from, is all the check has to say.
    QTemporaryDir backups;
    const QString backup = backups.filePath(QStringLiteral("inventory_backup_20260307_090503.db"));
    TestEnv::wait(db.service().reopen());
    db.exec("VACUUM INTO '" + backup.toStdString() + "'");
    for (int n = 1001; n < 1004; ++n) issuePair(db, n);
    TestEnv::wait(db.service().close());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(db.path() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::copy(backup, db.path()));
    TaxJournal::markRestore(db.path(), QFileInfo(backup).fileName(), QDate(2026, 3, 8));
    TestEnv::wait(db.service().reopen());
    TestEnv::wait(db.service().close());
    EXPECT_EQ(checkedAsCommandLine(db.path(), &notes), QStringList());
    EXPECT_EQ(notes, QStringList{QStringLiteral("restored on 2026-03-08 from inventory_backup_20260307_090503.db")});
}

// What the check must fail: documents deleted or edited and a sale's amounts changed behind
// the program's back. Each is found by the check as --check-data runs it, and still after the
// program opened the file (which takes none of it for a restore).
TEST(DocumentNumbers, TamperingFailsTheCheck) {
    const struct {
        const char* what;
        std::vector<std::string> statements;
        QString finding;
    } cases[] = {
        {"the last invoice deleted",
         {"DROP TRIGGER tax_documents_never_go", "DELETE FROM tax_documents WHERE number = 3"},
         QStringLiteral("tax journal: T1-INV-000003 to T1-INV-000003 were issued and are not in this file (deleted)")},
        {"the last invoice and its sale deleted",
         {"DROP TRIGGER tax_documents_never_go", "DROP TRIGGER tax_documents_keep_their_sale",
          "DELETE FROM tax_documents WHERE number = 3", "DELETE FROM sales WHERE number = 'T1-000003'"},
         QStringLiteral("tax journal: T1-INV-000003 to T1-INV-000003 were issued and are not in this file (deleted)")},
        {"an invoiced sale's total lowered",
         {"UPDATE sales SET total_amount = 10.5, subtotal = 10.5 WHERE number = 'T1-000002'"},
         QStringLiteral("sale T1-000002: its amounts (total 10.50, VAT 1.50) are not those of its tax invoice "
                        "T1-INV-000002 less its credit notes (total 11.50, VAT 1.50)")},
        {"an invoiced sale's VAT removed",
         {"UPDATE sales SET tax_amount = 0 WHERE number = 'T1-000001'"},
         QStringLiteral("sale T1-000001: its amounts (total 11.50, VAT 0.00) are not those of its tax invoice "
                        "T1-INV-000001 less its credit notes (total 11.50, VAT 1.50)")},
        {"an invoiced sale deleted",
         {"DROP TRIGGER tax_documents_keep_their_sale", "DELETE FROM sales WHERE number = 'T1-000002'"},
         QStringLiteral("tax journal: the sale of T1-INV-000002 is missing")},
        {"the last e-receipt deleted",
         {"DROP TRIGGER eta_receipts_never_go", "DELETE FROM eta_receipts WHERE sequence = 3"},
         QStringLiteral("e-receipts: T1-000003 to T1-000003 were issued and are not in this file (deleted)")},
        {"an e-receipt in the chain deleted",
         {"DROP TRIGGER eta_receipts_never_go", "DELETE FROM eta_receipts WHERE sequence = 2"},
         QStringLiteral("e-receipts: T1-000003 does not follow the receipt before it (deleted or re-ordered)")},
        {"an e-receipt edited",
         {"DROP TRIGGER eta_receipts_never_change", "UPDATE eta_receipts SET body = replace(body, 'Tea', 'Tee') "
                                                    "WHERE sequence = 2"},
         QStringLiteral("e-receipts: T1-000002 was edited after it was issued")},
        {"an e-receipt renumbered",
         {"DROP TRIGGER eta_receipts_never_change",
          "UPDATE eta_receipts SET receipt_number = 'T1-000009' WHERE sequence = 3"},
         QStringLiteral("e-receipts: numbers before T1-000009 are missing")},
        {"e-receipts re-ordered",
         {"DROP TRIGGER eta_receipts_never_change", "UPDATE eta_receipts SET sequence = 9 WHERE sequence = 2",
          "UPDATE eta_receipts SET sequence = 2 WHERE sequence = 3",
          "UPDATE eta_receipts SET sequence = 3 WHERE sequence = 9"},
         QStringLiteral("e-receipts: T1-000003 does not follow the receipt before it (deleted or re-ordered)")},
    };
    for (const auto& tampering : cases) {
        SCOPED_TRACE(tampering.what);
        TestDatabase db;
        for (int n = 0; n < 3; ++n) issuePair(db, n);
        TestEnv::wait(db.service().close());
        EXPECT_EQ(checkedAsCommandLine(db.path()).join(u'\n').toStdString(), "");
        {
            SQLite::Database file(db.path().toStdString(), SQLite::OPEN_READWRITE);
            SearchFoldFunction::install(file);
            for (const std::string& statement : tampering.statements) file.exec(statement);
        }
        QStringList notes;
        QStringList found = checkedAsCommandLine(db.path(), &notes);
        EXPECT_TRUE(found.contains(tampering.finding)) << found.join(u'\n').toStdString();
        EXPECT_EQ(notes, QStringList());

        TestEnv::wait(db.service().reopen());
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tax_documents WHERE kind = 'restore'"), "0");
        TestEnv::wait(db.service().close());
        found = checkedAsCommandLine(db.path(), &notes);
        EXPECT_TRUE(found.contains(tampering.finding)) << found.join(u'\n').toStdString();
        EXPECT_EQ(notes, QStringList());
    }
}
