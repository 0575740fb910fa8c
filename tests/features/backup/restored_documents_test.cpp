// Tax documents and e-receipts across a restore made through the program.

#include "core/database/consistency_check.h"
#include "core/database/search_fold_function.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "support/issued_sale.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QSet>

#include <gtest/gtest.h>

// A backup put back through the program is recorded at the open that follows, with the day
// and the backup's name: the check reports it as a note exactly so, followed by the numbers the
// restore lost, and finds nothing. The sales rung up after it take sale, invoice and e-receipt
// numbers past every one given before the restore, and no e-receipt UUID comes again.
TEST(RestoredDocuments, ARestoreIsNotedWithItsDayAndBackupAndRepeatsNoNumberNorUuid) {
    TestDatabase database;
    auto files = std::make_shared<BackupFileService>();
    auto history = std::make_shared<BackupLocalDatasource>(database.shared());
    auto repository = std::make_shared<BackupRepository>(database.shared(), history, files);
    QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 3));
    repository->setClock([&now] { return now; });

    QSet<QString> uuids;
    for (int n = 0; n < 2; ++n) uuids << IssuedSale::sell(database, n).receiptUuid;
    const auto made =
        TestEnv::wait(repository->createBackup({}, false, BackupRetentionPolicy::keepLast10, BackupType::manual));
    ASSERT_TRUE(made.isSuccess()) << made.error().message.toStdString();
    ASSERT_EQ(made.data().fileName, QStringLiteral("inventory_backup_20260307_090503.db"));
    for (int n = 2; n < 5; ++n) uuids << IssuedSale::sell(database, n).receiptUuid;

    now = QDateTime(QDate(2026, 3, 8), QTime(17, 0, 59));
    const auto restored = TestEnv::wait(repository->importDatabase(made.data().filePath));
    ASSERT_TRUE(restored.isSuccess()) << restored.error().message.toStdString();

    const auto check = [&database] {
        return TestEnv::wait(database.service().run([](SQLite::Database& file) {
            return std::pair{ConsistencyCheck::findings(file), ConsistencyCheck::notes(file)};
        }));
    };
    const auto [findings, notes] = check();
    EXPECT_EQ(findings, QStringList());
    // The backup it came from is the whole note: the numbers it lost are not listed again.
    EXPECT_EQ(notes, QStringList{QStringLiteral("restored on 2026-03-08 from inventory_backup_20260307_090503.db")});

    for (int n = 2; n < 5; ++n) {
        const IssuedSale::Numbers again = IssuedSale::sell(database, n);
        const QString expected = QStringLiteral("%1").arg(n + 4, 6, 10, QLatin1Char('0'));
        EXPECT_EQ(again.sale, QStringLiteral("T1-") + expected);
        EXPECT_EQ(again.invoice, QStringLiteral("T1-INV-") + expected);
        EXPECT_EQ(again.receipt, QStringLiteral("T1-") + expected);
        EXPECT_FALSE(uuids.contains(again.receiptUuid)) << again.receipt.toStdString();
        uuids << again.receiptUuid;
    }
    // Recorded once: the next open finds nothing more to record.
    TestEnv::wait(database.service().reopen());
    const auto [findingsAfter, notesAfter] = check();
    EXPECT_EQ(findingsAfter, QStringList());
    EXPECT_EQ(notesAfter, notes);
    TestEnv::wait(database.service().close());
    // As --check-data reads it.
    SQLite::Database file(database.path().toStdString(), SQLite::OPEN_READONLY);
    SearchFoldFunction::install(file);
    EXPECT_EQ(ConsistencyCheck::findings(file), QStringList());
    EXPECT_EQ(ConsistencyCheck::notes(file), notes);
}
