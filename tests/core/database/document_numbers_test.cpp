// Invoice and e-receipt numbers across a crash at every step of issuing and across a restore
// of an older copy of the file.

#include "core/database/consistency_check.h"
#include "core/database/eta_journal.h"
#include "core/database/kept_numbers.h"
#include "core/database/tax_journal.h"
#include "core/sync/till_write.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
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

EtaReceipt::Input receiptInput(int n) {
    EtaReceipt::Input input;
    input.issuedAt = QDateTime(QDate(2026, 3, 4), QTime(10, 15), Qt::UTC).addSecs(n);
    input.seller = {QStringLiteral("123456789"), QStringLiteral("0"), QStringLiteral("Nile"), QStringLiteral("T1")};
    input.vatRate = 14;
    input.lines = {{QStringLiteral("A"), QStringLiteral("Tea"), 2, 0, 1000, 140}};
    return input;
}

struct IssuedPair {
    QString invoice;
    QString receipt;
    QString receiptUuid;
};

// One sale's invoice and e-receipt, committed as every writer commits.
IssuedPair issuePair(SQLite::Database& db, int n) {
    SQLite::Transaction transaction(db);
    till_sync::TillWrite till(db);
    const QString sale = QStringLiteral("sale-%1").arg(n);
    IssuedPair issued;
    issued.invoice = TaxJournal::issue(db, TaxJournal::Kind::invoice, sale, QString(),
                                       QJsonObject{{QStringLiteral("total"), n}}, QDateTime::currentDateTime())
                         .number;
    const EtaJournal::Issued receipt = EtaJournal::issue(db, sale, receiptInput(n));
    issued.receipt = receipt.number;
    issued.receiptUuid = receipt.uuid;
    till.commit(transaction);
    return issued;
}

IssuedPair issuePair(TestDatabase& db, int n) {
    return TestEnv::wait(db.service().run([n](SQLite::Database& file) { return issuePair(file, n); }));
}

// Numbers 1..count with none missing, of the invoices and of the e-receipts, and each
// e-receipt naming the one before it.
void expectWholeNumbersAndChains(TestDatabase& db) {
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
        KeptNumbers::setStepSeam(stop);
        try {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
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
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tax_documents WHERE kind = 'restore'"), "1");
    TestEnv::wait(db.service().run([](SQLite::Database& file) {
        EXPECT_EQ(ConsistencyCheck::findings(file), QStringList());
        const QStringList notes = ConsistencyCheck::notes(file);
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes[0].startsWith(QStringLiteral("tax journal: restore recorded at ")));
        EXPECT_TRUE(notes[0].endsWith(QStringLiteral(": T1-INV-000003 to T1-INV-000005 were issued after the restored "
                                                     "backup was made and are not in this file")))
            << notes[0].toStdString();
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
    EXPECT_TRUE(found.contains(QStringLiteral("tax journal: numbers before T1-INV-000003 are missing"))) <<
        found.join(u'\n').toStdString();
    EXPECT_EQ(ConsistencyCheck::notes(file), QStringList());
}
