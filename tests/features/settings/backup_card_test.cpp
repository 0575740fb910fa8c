#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/format/date_time_format.h"
#include "core/format/file_size_text.h"
#include "core/localization/bidi_text.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/presentation/cubit/backup_cubit.h"
#include "features/backup/presentation/dialogs/backup_progress_dialog.h"
#include "features/backup/presentation/dialogs/time_picker_dialog.h"
#include "features/backup/presentation/sections/backup_section.h"
#include "features/backup/presentation/widgets/backup_history_card.h"
#include "features/backup/presentation/widgets/backup_information_card.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/general_section.h"
#include "features/settings/presentation/sections/overview_cards_section.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/information_card.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_switch.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "settings_page_fixture.h"
#include "support/scoped_settings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>

using namespace backup;

namespace {

class BackupCardTest : public SettingsPageFixture {
protected:
    BackupSection* card() const { return qobject_cast<BackupSection*>(page->backupCard()); }
    const BackupSettings& held() const { return settingsCubit->state().settings.backup; }
    QFileDialog* fileDialog() const { return waitForDialog<QFileDialog>(); }
    void waitForHistory() {
        TestEnv::waitUntil([&] { return !backupCubit->state().isLoadingHistory; });
        TestEnv::flushEvents();
    }
    BackupHistoryEntry makeBackup(BackupType type = BackupType::manual) {
        const auto made =
            TestEnv::wait(backupRepository->createBackup({}, false, BackupRetentionPolicy::unlimited, type));
        if (made.isFailure()) throw std::runtime_error(made.error().message.toStdString());
        return made.data();
    }
    bool answerConfirmation(bool confirm, QString* message = nullptr) {
        auto* dialog = waitForDialog<AppConfirmDialog>();
        if (!dialog) return false;
        if (message) *message = dialog->messageLabel()->text();
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        TestEnv::flushEvents();
        return true;
    }
    // The dialog a restore ends on: its title and message, once closed with its button.
    std::pair<QString, QString> closeRestoreResult() {
        AppConfirmDialog* dialog = nullptr;
        TestEnv::waitUntil([&] {
            dialog = openDialog<AppConfirmDialog>();
            return dialog && dialog->objectName() == QLatin1String("BackupResultDialog");
        });
        if (!dialog || dialog->objectName() != QLatin1String("BackupResultDialog")) return {};
        const std::pair<QString, QString> shown{dialog->titleLabel()->text(), dialog->messageLabel()->text()};
        EXPECT_FALSE(dialog->cancelButton()->isVisible());
        dialog->confirmButton()->click();
        TestEnv::flushEvents();
        return shown;
    }
};

TEST_F(BackupCardTest, TheBackupTimeFollowsTheClockOfTheSettings) {
    const std::pair<const char*, const char*> cases[] = {
        {"20:00", "08:00 PM"}, {"0:05", "12:05 AM"}, {"12:30", "12:30 PM"}, {"07:05", "07:05 AM"},
        {"x:15", "08:15 PM"},  {"9", "09:00 AM"},    {"11:zz", "11:00 AM"},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(format12Hour(QString::fromLatin1(stored)), QString::fromLatin1(shown)) << stored;

    const ScopedSettings settings;
    openPage();
    // Set once the page is read: each new state of the settings publishes the stored ones.
    waitForHistory();
    settings.dates("DD/MM/YYYY", "12-hour");
    EXPECT_EQ(card()->timeField()->shownText(), QStringLiteral("8:00 PM"));
    settings.dates("DD/MM/YYYY", "24-hour");
    EXPECT_EQ(card()->timeField()->shownText(), QStringLiteral("20:00"));
    card()->timeField()->tapTarget()->click();
    auto* picker = waitForDialog<TimePickerDialog>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->editor()->time(), QTime(20, 0));
    picker->editor()->setTime(QTime(7, 5));
    picker->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return held().backupTime == QLatin1String("07:05"); }));
    EXPECT_EQ(card()->timeField()->shownText(), QStringLiteral("07:05"));
    EXPECT_TRUE(settingsCubit->state().hasUnsavedChanges);

    card()->timeField()->tapTarget()->click();
    picker = waitForDialog<TimePickerDialog>();
    ASSERT_NE(picker, nullptr);
    picker->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(held().backupTime, QStringLiteral("07:05"));
}

TEST_F(BackupCardTest, TheSettingsControlsEditTheHeldSectionOnly) {
    openPage();
    card()->automaticBackup()->toggle()->click();
    card()->frequency()->choose(1);
    card()->retention()->choose(4);
    card()->compression()->toggle()->click();
    EXPECT_TRUE(held().automaticBackup);
    EXPECT_EQ(held().frequency, BackupFrequency::weekly);
    EXPECT_EQ(held().retentionPolicy, BackupRetentionPolicy::unlimited);
    EXPECT_TRUE(held().compressionEnabled);
    EXPECT_TRUE(settingsCubit->state().hasUnsavedChanges);
    EXPECT_FALSE(preferences->loadBackup()->automaticBackup);  // stored only by Save
    EXPECT_FALSE(adminPasswordDialogShown());
}

TEST_F(BackupCardTest, TypingAFolderShowsTheAnswerForTheLatestTextOnly) {
    openPage();
    // A blank setting checks the "backups" folder beside the live database.
    const QString fallback = QDir(database.folder()).filePath(QStringLiteral("backups"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !card()->folderStatus()->isChecking(); }));
    EXPECT_TRUE(card()->folderStatus()->text().contains(fallback)) << card()->folderStatus()->text().toStdString();

    // An existing folder, then a path below it that does not exist yet, one letter at a time.
    const QString existing = dir.path();
    const QString target = existing + QStringLiteral("/new");
    const int before = card()->folderChecks();
    QLineEdit* edit = card()->folderField()->input()->lineEdit();
    edit->setText(existing);
    QTest::keyClicks(edit, QStringLiteral("/new"));
    EXPECT_EQ(held().backupFolder, target);
    EXPECT_EQ(card()->folderChecks() - before, 5);  // one per edit
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !card()->folderStatus()->isChecking(); }));
    TestEnv::waitForBackgroundWork();  // the answers to the earlier texts come in too
    EXPECT_EQ(card()->folderStatus()->text(),
              trKey("settings.backup.folderWillBeCreated", {{"path", BidiText::leftToRight(target)}}));

    edit->setText(existing);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !card()->folderStatus()->isChecking(); }));
    EXPECT_EQ(card()->folderStatus()->text(),
              trKey("settings.backup.folderFound", {{"path", BidiText::leftToRight(existing)}}));
}

TEST_F(BackupCardTest, ExportSuggestsATimedNameAndCancellingAsksForNoPassword) {
    openPage();
    card()->exportButton()->click();
    QFileDialog* dialog = fileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Database"));
    const QString suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^inventory_export_\\d{8}_\\d{6}\\.db$")).match(suggested).hasMatch())
        << suggested.toStdString();
    dialog->reject();
    TestEnv::flushEvents();
    EXPECT_FALSE(adminPasswordDialogShown());

    // Chosen, with the password: the copy is written.
    const QString destination = dir.filePath(QStringLiteral("copy.db"));
    card()->exportButton()->click();
    dialog = fileDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(destination);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return snacks().contains(trKey("settings.backup.exportCompletedSuccess")); }));
    EXPECT_TRUE(QFileInfo::exists(destination));
    EXPECT_FALSE(BackupProgressDialog::isOpen());
}

TEST_F(BackupCardTest, AnInvalidImportFileShowsItsMessageWithoutAConfirmation) {
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const BackupValidationResult expected = TestEnv::wait(backupRepository->validate(junk, false));
    ASSERT_FALSE(expected.isValid());
    openPage();
    card()->importButton()->click();
    QFileDialog* dialog = fileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select Database Backup"));
    dialog->selectFile(junk);
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !snacks().isEmpty(); }));
    EXPECT_EQ(snacks().first(), expected.message().value_or(trKey("settings.backup.invalidBackupFile")));
    TestEnv::waitForBackgroundWork();
    EXPECT_EQ(openDialog<AppConfirmDialog>(), nullptr);
    EXPECT_FALSE(adminPasswordDialogShown());
    EXPECT_FALSE(BackupProgressDialog::isOpen());
}

TEST_F(BackupCardTest, AnImportRestoresTheFileAndListsTheRestoredDatabasesBackups) {
    const BackupHistoryEntry first = makeBackup();
    database.exec("INSERT INTO categories (name) VALUES ('Added after the backup')");
    makeBackup();
    openPage();
    waitForHistory();
    ASSERT_EQ(card()->history()->rows().size(), 2);

    card()->importButton()->click();
    QFileDialog* dialog = fileDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(first.filePath);
    QMetaObject::invokeMethod(dialog, "accept");
    // The confirmation names the backup and says what is lost.
    QString asked;
    ASSERT_TRUE(answerConfirmation(true, &asked));
    EXPECT_EQ(asked, trKey("settings.backup.importMessage",
                           {{"fileName", first.fileName}, {"date", DateTimeFormat::dateTime(first.createdAt)}}));
    ASSERT_TRUE(answerAdminPassword());
    // It ends on a result the user reads and closes: which backup, and where the safety copy is.
    const auto [title, message] = closeRestoreResult();
    EXPECT_EQ(title, trKey("settings.backup.restoreDoneTitle"));
    const QStringList safety = QDir(database.folder()).entryList({QStringLiteral("*_pre_restore.db")}, QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_EQ(message, trKey("settings.backup.restoreDoneWithSafetyCopy",
                             {{"fileName", first.fileName},
                              {"date", DateTimeFormat::dateTime(first.createdAt)},
                              {"path", QDir::toNativeSeparators(QDir(database.folder()).filePath(safety.front()))}}));
    EXPECT_FALSE(snacks().contains(trKey("settings.backup.importCompletedSuccess")));
    waitForHistory();
    EXPECT_EQ(database.count("categories"), 0);
    const auto restored = TestEnv::wait(backupRepository->getHistory());
    ASSERT_TRUE(restored.isSuccess());
    EXPECT_EQ(backupCubit->state().history, restored.data());
    EXPECT_EQ(card()->history()->rows().size(), restored.data().size());
    // The size is the restored file's, not the one its preferences were stored with.
    const QString size = fileSizeText(QFileInfo(database.path()).size());
    EXPECT_TRUE(TestEnv::waitUntil([&] { return card()->information()->sizeValue()->text() == size; }))
        << card()->information()->sizeValue()->text().toStdString() << " != " << size.toStdString();
    EXPECT_EQ(page->overview()->cards().at(1)->valueView()->text(), size);
}

TEST_F(BackupCardTest, OpeningThePageShowsTheDatabaseFilesSizeAndKeepsAnUnsavedEdit) {
    database.exec("CREATE TABLE filler (b BLOB)");
    const QString edited = QStringLiteral("Corner Shop");
    int round = 0;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        Localization::instance().setLocale(QString::fromLatin1(locale));
        // Bigger on each opening, so each one reads the file anew.
        ++round;
        database.exec("INSERT INTO filler VALUES (zeroblob(" + std::to_string(200000 * round) + "))");
        database.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const qint64 bytes = QFileInfo(database.path()).size();
        ASSERT_GT(bytes, 200000 * round);
        const QString size = fileSizeText(bytes);
        ASSERT_NE(size, fileSizeText(0));

        openPage();
        QLineEdit* storeName = qobject_cast<QLineEdit*>(page->general()->storeName()->input()->editor());
        ASSERT_NE(storeName, nullptr);
        // Typed on the first opening; the second finds it still unsaved.
        if (round == 1) {
            storeName->selectAll();
            QTest::keyClicks(storeName, edited);
        }
        EXPECT_TRUE(TestEnv::waitUntil([&] {
            return card()->information()->sizeValue()->text() == size &&
                   page->overview()->cards().at(1)->valueView()->text() == size;
        })) << card()->information()->sizeValue()->text().toStdString()
            << " != " << size.toStdString();
        waitForHistory();
        EXPECT_EQ(storeName->text(), edited);
        EXPECT_EQ(settingsCubit->state().settings.general.storeName, edited);
        EXPECT_TRUE(settingsCubit->state().hasUnsavedChanges);
        EXPECT_NE(localRow().storeName, edited);
        closePage();
    }
}

// The card's first loads start while the page is built; an answer that is already there
// changes the settings before the page listens, and every card still shows it.
TEST_F(BackupCardTest, AStatusThatArrivesWhileThePageIsBuiltShowsEverywhere) {
    BackupSettings status = settingsCubit->state().settings.backup;
    status.backupCount = 7;
    status.lastBackup = QDateTime::currentDateTime().addSecs(-3 * 3600 - 60);
    // The size the page reads itself, so that its own answer changes nothing.
    status.databaseSizeMb = static_cast<double>(QFileInfo(database.path()).size()) / 1048576.0;
    bool arrived = false;
    QObject::connect(backupCubit.get(), &CubitBase::stateChanged, backupCubit.get(), [&] {
        if (arrived || !backupCubit->state().isLoadingHistory) return;
        arrived = true;
        settingsCubit->applyBackupStatus(status);
    });
    openPage();
    waitForHistory();
    ASSERT_TRUE(arrived);
    const QString threeHours = trPlural("settings.overview.hoursAgo", 3);
    EXPECT_EQ(card()->information()->countValue()->text(), QStringLiteral("7"));
    EXPECT_EQ(card()->information()->lastBackupValue()->text(), threeHours);
    EXPECT_EQ(page->overview()->cards().at(2)->valueView()->text(), threeHours);
}

TEST_F(BackupCardTest, TheHistoryShowsASpinnerThenAPillOrTheRowsAndDeletesBehindThePassword) {
    openPage();
    waitForHistory();
    EXPECT_EQ(card()->history()->shown(), BackupHistoryCard::Shown::empty);

    const BackupHistoryEntry kept = makeBackup(BackupType::automatic);
    const BackupHistoryEntry gone = makeBackup();
    card()->refreshButton()->click();
    waitForHistory();
    ASSERT_EQ(card()->history()->shown(), BackupHistoryCard::Shown::table);
    ASSERT_EQ(card()->history()->rows().size(), 2);
    const HistoryRow* row = card()->history()->rows().at(0);
    EXPECT_EQ(row->cells().at(0)->text(), HistoryRow::dateLabel(row->entry().createdAt));

    // Cancelled confirmation: nothing asked, nothing deleted.
    HistoryRow* target = nullptr;
    for (HistoryRow* r : card()->history()->rows())
        if (r->entry().id == gone.id) target = r;
    ASSERT_NE(target, nullptr);
    target->deleteButton()->click();
    ASSERT_TRUE(answerConfirmation(false));
    EXPECT_FALSE(adminPasswordDialogShown());

    target->deleteButton()->click();
    ASSERT_TRUE(answerConfirmation(true));
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return card()->history()->rows().size() == 1; }));
    EXPECT_EQ(card()->history()->rows().at(0)->entry().id, kept.id);
    EXPECT_FALSE(QFileInfo::exists(gone.filePath));
    EXPECT_TRUE(QFileInfo::exists(kept.filePath));

    EXPECT_EQ(HistoryRow::dateLabel(QDateTime(QDate(2025, 3, 7), QTime(9, 5))), QStringLiteral("07/03/2025 09:05"));
    // The open list follows a new date format at once.
    const ScopedSettings settings;
    settings.dates("YYYY-MM-DD", "12-hour");
    EXPECT_EQ(card()->history()->rows().at(0)->cells().at(0)->text(), HistoryRow::dateLabel(kept.createdAt));
    EXPECT_EQ(HistoryRow::dateLabel(QDateTime(QDate(2025, 3, 7), QTime(21, 5))), QStringLiteral("2025-03-07 9:05 PM"));
    EXPECT_EQ(HistoryRow::sizeLabel(1572864), QStringLiteral("1.5 MB"));
}

TEST_F(BackupCardTest, WhileABackupRunsTheActionsAreInertAndTheSettingsStayEditable) {
    makeBackup();
    openPage();
    waitForHistory();
    bool checked = false;
    QObject::connect(backupCubit.get(), &CubitBase::stateChanged, page, [&] {
        if (checked || backupCubit->state().operation != BackupOperation::creating) return;
        checked = true;
        EXPECT_TRUE(card()->isBusy());
        EXPECT_EQ(card()->createButton()->label(), trKey("settings.backup.working"));
        card()->createButton()->click();
        card()->exportButton()->click();
        card()->importButton()->click();
        for (const HistoryRow* row : card()->history()->rows()) EXPECT_FALSE(row->deleteButton()->isEnabled());
        card()->automaticBackup()->toggle()->click();
        card()->frequency()->choose(2);
        EXPECT_TRUE(held().automaticBackup);
        EXPECT_EQ(held().frequency, BackupFrequency::monthly);
    });
    card()->createButton()->click();
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return snacks().size() == 1; }));
    EXPECT_EQ(snacks().first(),
              trKey("settings.backup.backupCompletedSuccess", {{"type", trKey("settings.backup.manual")}}));
    EXPECT_TRUE(checked);
    EXPECT_EQ(openDialog<QFileDialog>(), nullptr);
    EXPECT_FALSE(adminPasswordDialogShown());
    EXPECT_FALSE(BackupProgressDialog::isOpen());
    for (const HistoryRow* row : card()->history()->rows()) EXPECT_TRUE(row->deleteButton()->isEnabled());
    EXPECT_EQ(card()->history()->rows().size(), 2);
    EXPECT_EQ(held().backupCount, 2);  // the status the backup handed over
}

TEST_F(BackupCardTest, TheProgressDialogIsOneAtATimeAndOnlyDismissCloses) {
    openPage();
    BackupProgressDialog::show(page, QStringLiteral("One"));
    BackupProgressDialog::show(page, QStringLiteral("Two"));
    TestEnv::flushEvents();
    BackupProgressDialog* dialog = BackupProgressDialog::current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->findChildren<BackupProgressDialog*>().size(), 1);
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->reject();
    TestEnv::flushEvents();
    EXPECT_TRUE(dialog->isVisible());
    BackupProgressDialog::dismiss(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(BackupProgressDialog::isOpen());
    EXPECT_TRUE(window->findChildren<BackupProgressDialog*>().isEmpty());
}

TEST_F(BackupCardTest, TheInformationCardStandsBelowTheControlsUnder720) {
    for (const int windowWidth : {1280, 780}) {
        openPage(QSize(windowWidth, 720));
        settings::ResponsiveRow* split = card()->split();
        EXPECT_EQ(split->isSideBySide(), split->width() >= 720) << split->width();
        EXPECT_EQ(split->isSideBySide(), windowWidth == 1280);
        closePage();
    }
}

TEST_F(BackupCardTest, UntilABackupExistsTheLastBackupIsNoneAndItsFolderIsToBeCreated) {
    openPage();
    waitForHistory();
    const QString folder = QDir(database.folder()).filePath(QStringLiteral("backups"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !card()->folderStatus()->isChecking(); }));
    EXPECT_EQ(card()->folderStatus()->text(),
              trKey("settings.backup.folderWillBeCreated", {{"path", BidiText::leftToRight(folder)}}));
    const QString none = trKey("settings.overview.noBackupYet");
    EXPECT_EQ(card()->information()->lastBackupValue()->text(), none);
    EXPECT_EQ(page->overview()->cards().at(2)->valueView()->text(), none);

    card()->createButton()->click();
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return held().backupCount == 1; }));
    const QString justNow = trPlural("settings.overview.minutesAgo", 0);
    EXPECT_TRUE(TestEnv::waitFor([&] {
        return card()->information()->lastBackupValue()->text() == justNow &&
               page->overview()->cards().at(2)->valueView()->text() == justNow;
    })) << card()->information()->lastBackupValue()->text().toStdString();
    // A small file reads in kilobytes, the same in the card and the overview.
    const QString size = fileSizeText(QFileInfo(database.path()).size());
    EXPECT_TRUE(size.endsWith(QLatin1String(" KB"))) << size.toStdString();
    EXPECT_NE(size, QStringLiteral("0 KB"));
    EXPECT_EQ(card()->information()->sizeValue()->text(), size);
    EXPECT_EQ(page->overview()->cards().at(1)->valueView()->text(), size);
    // The backup made the folder: the line says so without the page being opened again.
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return card()->folderStatus()->text() ==
               trKey("settings.backup.folderFound", {{"path", BidiText::leftToRight(folder)}});
    })) << card()->folderStatus()->text().toStdString();
}

TEST_F(BackupCardTest, EachListedBackupRestoresThroughTheStepsOfAnImportAndStaysListed) {
    const BackupHistoryEntry first = makeBackup();
    database.exec("INSERT INTO categories (name) VALUES ('Added after the backup')");
    const BackupHistoryEntry second = makeBackup(BackupType::automatic);
    openPage();
    waitForHistory();
    ASSERT_EQ(card()->history()->rows().size(), 2);
    auto rowOf = [&](const BackupHistoryEntry& entry) -> HistoryRow* {
        for (HistoryRow* row : card()->history()->rows())
            if (row->entry().id == entry.id) return row;
        return nullptr;
    };
    ASSERT_NE(rowOf(first), nullptr);
    EXPECT_EQ(rowOf(first)->restoreButton()->toolTip(), trKey("settings.backup.restoreBackup"));

    // Cancelled confirmation: no password asked, nothing replaced.
    rowOf(first)->restoreButton()->click();
    ASSERT_TRUE(answerConfirmation(false));
    EXPECT_FALSE(adminPasswordDialogShown());
    EXPECT_EQ(database.count("categories"), 1);
    // A wrong password replaces nothing either.
    rowOf(first)->restoreButton()->click();
    ASSERT_TRUE(answerConfirmation(true));
    ASSERT_TRUE(answerAdminPassword(Answer::wrong));
    EXPECT_EQ(database.count("categories"), 1);

    // Even while unlocked a restore asks again, and says why.
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    rowOf(first)->restoreButton()->click();
    ASSERT_TRUE(answerConfirmation(true));
    AdminPasswordDialog* asking = waitForDialog<AdminPasswordDialog>();
    ASSERT_NE(asking, nullptr);
    EXPECT_TRUE(asking->noteLabel()->isVisible());
    EXPECT_EQ(asking->noteLabel()->text(), trKey("adminAuth.alwaysAsks"));
    ASSERT_TRUE(answerAdminPassword());
    EXPECT_EQ(closeRestoreResult().first, trKey("settings.backup.restoreDoneTitle"));
    EXPECT_EQ(database.count("categories"), 0);
    const QStringList safetyCopies =
        QDir(database.folder()).entryList({QStringLiteral("*_pre_restore.db")}, QDir::Files);
    ASSERT_EQ(safetyCopies.size(), 1) << safetyCopies.join(QLatin1Char(' ')).toStdString();

    // The restored database did not know either backup; both files are still there, so
    // both stay listed and counted, with the safety copy beside them.
    waitForHistory();
    ASSERT_EQ(card()->history()->rows().size(), 3);
    EXPECT_NE(rowOf(first), nullptr);
    EXPECT_NE(rowOf(second), nullptr);
    HistoryRow* safetyRow = nullptr;
    for (HistoryRow* row : card()->history()->rows())
        if (row->entry().fileName == safetyCopies.front()) safetyRow = row;
    ASSERT_NE(safetyRow, nullptr);
    EXPECT_EQ(safetyRow->entry().filePath, QDir(database.folder()).filePath(safetyCopies.front()));
    EXPECT_EQ(safetyRow->cells().at(3)->text(), trKey("settings.backup.safetyCopy"));
    EXPECT_EQ(held().backupCount, 3);
    EXPECT_EQ(card()->information()->countValue()->text(), QStringLiteral("3"));
    EXPECT_EQ(held().lastBackup, second.createdAt);  // the safety copy is no newer backup
    EXPECT_EQ(database.count("backup_history"), 3);
}

}  // namespace
