/*
 * Drives the administrator dialogs as a user would, then checks the answer, the session's unlock
 * flag and the stored password. A call that asks for the password returns a task, which the test
 * holds while it finds the dialog and acts on it. Only then does it wait for the task, because an
 * open dialog has not answered yet. The password usually comes from storePassword(); other tests
 * start with none, or with a damaged file. Recovery tests sign in to the local server first.
 */
#include "core/admin_auth/admin_password_dialog.h"
#include "admin_dialog_fixture.h"
#include "core/admin_auth/admin_change_password_flow.h"
#include "core/admin_auth/admin_new_password_dialog.h"
#include "core/admin_auth/admin_password_reset_otp_dialog.h"
#include "core/admin_auth/admin_protected_value.h"
#include "core/admin_auth/admin_recovery_in_progress.h"
#include "core/localization/localization.h"
#include "core/storage/box_frame_codec.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>

using namespace KitTest;

namespace {

// Replaces the text of both fields before saving, so it can be used again on the same dialog after
// a refusal.
void fillNewPassword(AdminNewPasswordDialog* dialog, const QString& first, const QString& second) {
    dialog->newPasswordField()->setText(first);
    dialog->confirmField()->setText(second);
    dialog->saveButton()->click();
}

}  // namespace

TEST_F(AdminDialogTest, AWrongPasswordOffersRecoveryAndTheRightOneUnlocks) {
    storePassword("open sesame");
    auto answer = showAdminPasswordDialog(window_.get());
    auto* dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->forgotButton()->isVisible());

    // Return on an empty field is ignored: no check starts, and it does not count as a wrong
    // attempt.
    typeAndEnter(dialog->passwordField()->lineEdit(), QString());
    TestEnv::flushEvents();
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_FALSE(dialog->errorLabel()->isVisible());

    // blanks count: a trailing one is another password
    typeAndEnter(dialog->passwordField()->lineEdit(), "open sesame ");
    // The check runs asynchronously, so the error and the emptied field can be read only once the
    // dialog is no longer busy.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->errorLabel()->text(), trKey("adminAuth.incorrectPassword"));
    EXPECT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_TRUE(dialog->forgotButton()->isVisible());
    EXPECT_TRUE(dialog->passwordField()->text().isEmpty());

    // without a signed-in account the recovery has nowhere to send the code
    dialog->forgotButton()->click();
    TestEnv::flushEvents();
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_EQ(find<AdminPasswordResetOtpDialog>(), nullptr);

    // A refusal does not end the request. The same dialog and the same task go on, this time
    // through the confirm button instead of the Return key.
    dialog->passwordField()->setText("open sesame");
    dialog->confirmButton()->click();
    EXPECT_TRUE(TestEnv::wait(std::move(answer)));
    EXPECT_TRUE(notifier()->unlocked());

    const QString log = TestEnv::readDebugLog();
    // The wrong attempt began with the same words, so this one search covers both passwords.
    EXPECT_FALSE(log.contains("open sesame"));
}

TEST_F(AdminDialogTest, VerificationOnlyLeavesTheSessionLockedAndCancelAnswersFalse) {
    storePassword("1234");
    // Answers true for the right password but leaves the session locked, unlike
    // showAdminPasswordDialog.
    auto answer = requireAdminVerification(window_.get());
    auto* dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    typeAndEnter(dialog->passwordField()->lineEdit(), "1234");
    EXPECT_TRUE(TestEnv::wait(std::move(answer)));
    EXPECT_FALSE(notifier()->unlocked());

    // The session is still locked, so this call has to open a dialog. Had the verification
    // unlocked it, the answer would have come without one and waitFor would find nothing.
    auto cancelled = showAdminPasswordDialog(window_.get());
    dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->passwordField()->setText("typed");
    dialog->cancelButton()->click();
    EXPECT_FALSE(TestEnv::wait(std::move(cancelled)));
    EXPECT_FALSE(notifier()->unlocked());
    // Lets the closing finish before the search for a leftover dialog.
    TestEnv::flushEvents();
    EXPECT_EQ(find<AdminPasswordDialog>(), nullptr);
}

TEST_F(AdminDialogTest, TheFirstPasswordIsChosenWithoutAnAccount) {
    // cancelled: nothing stored, nothing unlocked
    auto cancelled = showAdminPasswordDialog(window_.get());
    // With no password stored, the same call opens the dialog for choosing one instead of the
    // dialog that asks for it.
    auto* first = waitFor<AdminNewPasswordDialog>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(find<AdminPasswordDialog>(), nullptr);
    first->cancelButton()->click();
    EXPECT_FALSE(TestEnv::wait(std::move(cancelled)));
    // Asks the source directly. Since nothing was stored, the next call takes the first-password
    // path again.
    EXPECT_FALSE(TestEnv::wait(serviceLocator().get<AdminPasswordLocalSource>()->hasPasswordSet()));

    auto answer = showAdminPasswordDialog(window_.get());
    auto* dialog = waitFor<AdminNewPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), trKey("adminAuth.setNewTitle"));

    // One refused pair with the error expected under each field; an empty text means that field
    // shows none.
    struct Case {
        QString first, second, firstError, secondError;
    };
    // Three characters are refused even when both entries agree. Four pass the length check, so
    // "abcd" fails only on the comparison, once for a trailing blank and once for the case of the
    // letters.
    const QList<Case> refused = {
        {"abc", "abc", trKey("adminAuth.passwordTooShort"), {}},
        {"", "", trKey("adminAuth.passwordTooShort"), {}},
        {"abcd", "abcd ", {}, trKey("adminAuth.passwordsDoNotMatch")},
        {"abcd", "ABCD", {}, trKey("adminAuth.passwordsDoNotMatch")},
    };
    // All rows use one dialog, so they also show that old errors are cleared: the third row
    // expects no length error although the second row caused one.
    for (const Case& c : refused) {
        fillNewPassword(dialog, c.first, c.second);
        TestEnv::flushEvents();
        // An accepted pair would close the dialog, and the remaining rows would have nothing to
        // act on.
        ASSERT_TRUE(dialog->isVisible()) << c.first.toStdString();
        EXPECT_EQ(dialog->newPasswordField()->errorText(), c.firstError);
        EXPECT_EQ(dialog->confirmField()->errorText(), c.secondError);
    }

    // Index 0 is the first field, as the echo mode read below confirms.
    EXPECT_FALSE(dialog->isTextVisible(0));
    dialog->visibilityButton(0)->click();
    EXPECT_TRUE(dialog->isTextVisible(0));
    EXPECT_EQ(dialog->newPasswordField()->field()->lineEdit()->echoMode(), QLineEdit::Normal);

    // Blanks are part of the password. If the leading one were trimmed before hashing, "ab d"
    // would verify below and " ab d" might not be told apart from it.
    fillNewPassword(dialog, " ab d", " ab d");
    EXPECT_TRUE(TestEnv::wait(std::move(answer)));
    EXPECT_TRUE(notifier()->unlocked());
    EXPECT_TRUE(verify(" ab d"));
    EXPECT_FALSE(verify("ab d"));
    EXPECT_FALSE(TestEnv::readDebugLog().contains(" ab d"));
}

TEST_F(AdminDialogTest, ADamagedStoreShowsItsErrorAndNeverOffersToSetAFirstPassword) {
    // A store whose one frame, the hash, fails its checksum.
    QByteArray frame = BoxFrameCodec::encode(QString("password_hash"), QString("0123"), BoxAdapters{});
    // Flipping one bit of the last byte keeps the frame's length, so the store meets a complete
    // frame with wrong content and not one that was cut short.
    frame[frame.size() - 1] = static_cast<char>(frame.back() ^ 0x01);
    QFile file(QDir(dir_.path()).filePath("admin_auth.hive"));
    // The file is in place before the first dialog looks for a password.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(frame);
    file.close();

    auto answer = showAdminPasswordDialog(window_.get());
    auto* dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    // An unreadable password must not be taken for a missing one, or anyone could choose a new one
    // here.
    EXPECT_EQ(find<AdminNewPasswordDialog>(), nullptr);
    typeAndEnter(dialog->passwordField()->lineEdit(), "anything");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !dialog->isBusy() && dialog->errorLabel()->isVisible(); }));
    // The text differs from the one for a wrong password, because the stored hash could not be
    // read and nothing was compared.
    EXPECT_EQ(dialog->errorLabel()->text(), trKey("adminAuth.updateFailed"));
    // The way out is the account's recovery, never a password chosen by whoever sits here.
    EXPECT_TRUE(dialog->forgotButton()->isVisible());
    dialog->cancelButton()->click();
    EXPECT_FALSE(TestEnv::wait(std::move(answer)));
    EXPECT_FALSE(notifier()->unlocked());
    // The source throws instead of answering false, so a caller cannot mistake the damage for an
    // unset password.
    EXPECT_THROW(TestEnv::wait(serviceLocator().get<AdminPasswordLocalSource>()->hasPasswordSet()), std::runtime_error);
}

TEST_F(AdminDialogTest, RecoveryByEmailedCodeStoresANewPassword) {
    storePassword("forgotten");
    // Recovery sends its code to the signed-in account, so the sign-in comes before the dialog.
    signIn();
    // Starts with a value other than the expected one, so the check at the end passes only if the
    // signal really arrived.
    AuthChangeEvent lastEvent = AuthChangeEvent::initialSession;
    bool recoveryEventWhileRunning = false;
    QObject::connect(BackendClient::instance().get(), &BackendClient::authStateChanged, window_.get(),
                     [&](const AuthStateChange& change) {
                         // The recovery flag is sampled inside the handler, at the moment of the
                         // event, because it is down again by the time the flow has ended.
                         lastEvent = change.event;
                         if (change.event == AuthChangeEvent::passwordRecovery)
                             recoveryEventWhileRunning = AdminRecoveryInProgress::active();
                     });

    auto answer = showAdminPasswordDialog(window_.get());
    auto* dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    typeAndEnter(dialog->passwordField()->lineEdit(), "guess");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->forgotButton()->isVisible() && !dialog->isBusy(); }));

    dialog->forgotButton()->click();
    auto* code = waitFor<AdminPasswordResetOtpDialog>();
    ASSERT_NE(code, nullptr);
    // The test server keeps the mail it would have sent, and the test takes the one-time code from
    // there.
    const auto mail = server_->lastEmail("owner@shop.test");
    ASSERT_TRUE(mail && mail->type == "recovery");
    // The code is typed into the dialog, so the request must not name a page to return to.
    EXPECT_EQ(server_->requestsTo("POST", "/auth/v1/recover").back().params.count("redirect_to"), 0u);
    EXPECT_EQ(code->descriptionLabel()->text(),
              trKey("adminAuth.enterCodeDescription", {{QStringLiteral("email"), QStringLiteral("owner@shop.test")}}));

    // Blanks alone count as an empty field: the error appears at once and the dialog does not
    // become busy.
    typeAndEnter(code->codeField()->field()->lineEdit(), "   ");
    TestEnv::flushEvents();
    EXPECT_EQ(code->codeField()->errorText(), trKey("errors.required_field"));
    EXPECT_FALSE(code->isBusy());

    // A code the server refuses leaves the dialog open, so another can be entered without a new
    // mail.
    typeAndEnter(code->codeField()->field()->lineEdit(), "000000");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return code->errorLabel()->isVisible(); }));
    EXPECT_EQ(code->errorLabel()->text(), trKey("adminAuth.invalidCode"));
    EXPECT_TRUE(code->isVisible());

    // sent trimmed
    typeAndEnter(code->codeField()->field()->lineEdit(), QStringLiteral(" %1 ").arg(QString::fromStdString(mail->otp)));
    auto* fresh = waitFor<AdminNewPasswordDialog>();
    ASSERT_NE(fresh, nullptr);
    // The flag stays up while the new password is being chosen, and the first dialog waits
    // underneath.
    EXPECT_TRUE(AdminRecoveryInProgress::active());
    EXPECT_TRUE(dialog->isVisible());
    fillNewPassword(fresh, "remembered", "remembered");

    // The task of the first call is the one that completes. Choosing a new password answers it
    // with true and unlocks the session, with no further question.
    EXPECT_TRUE(TestEnv::wait(std::move(answer)));
    EXPECT_TRUE(notifier()->unlocked());
    EXPECT_FALSE(AdminRecoveryInProgress::active());
    EXPECT_TRUE(verify("remembered"));
    EXPECT_FALSE(verify("forgotten"));
    // Delivers events that are still queued, so that one arriving late would show up as lastEvent.
    TestEnv::flushEvents();
    EXPECT_EQ(lastEvent, AuthChangeEvent::passwordRecovery);
    EXPECT_TRUE(recoveryEventWhileRunning);
    const QString log = TestEnv::readDebugLog();
    EXPECT_FALSE(log.contains("remembered"));
    EXPECT_FALSE(log.contains(QString::fromStdString(mail->otp)));
}

TEST_F(AdminDialogTest, AFailedResetRequestShowsTheFailureAndKeepsTheDialog) {
    storePassword("forgotten");
    signIn();
    // Set after the sign-in has gone through and aimed at the recovery path, so only the request
    // for the code fails.
    server_->setFault(BackendTestServer::Fault::serverError, "/auth/v1/recover");
    auto answer = showAdminPasswordDialog(window_.get());
    auto* dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    typeAndEnter(dialog->passwordField()->lineEdit(), "guess");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dialog->forgotButton()->isVisible() && !dialog->isBusy(); }));
    dialog->forgotButton()->click();
    // Waits for this exact text, since the error label already shows the message for the wrong
    // password and a test for visibility would pass too early.
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return !dialog->isBusy() && dialog->errorLabel()->text() == trKey("adminAuth.updateFailed"); }));
    EXPECT_EQ(find<AdminPasswordResetOtpDialog>(), nullptr);
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains("AdminPasswordDialog._startRecovery: sendPasswordResetEmail failed: "));
    // The dialog is still usable after the failure, and cancelling it ends the pending task.
    dialog->cancelButton()->click();
    EXPECT_FALSE(TestEnv::wait(std::move(answer)));
}

TEST_F(AdminDialogTest, UnlockingRevealsEveryProtectedValue) {
    storePassword("1234");
    auto* row = new QHBoxLayout(window_.get());
    auto* first =
        new AdminProtectedValue(new AppLabel("EGP 1,250.00"), "••••", std::nullopt, Qt::AlignLeading, window_.get());
    auto* second =
        new AdminProtectedValue(new AppLabel("EGP 80.00"), "••••••", std::nullopt, Qt::AlignTrailing, window_.get());
    row->addWidget(first);
    row->addWidget(second);
    TestEnv::flushEvents();
    // While locked, the real value is itself hidden and not merely covered by the placeholder.
    for (auto* value : {first, second}) {
        EXPECT_FALSE(value->isRevealed());
        EXPECT_TRUE(value->placeholderLabel()->isVisible());
        EXPECT_FALSE(value->child()->isVisible());
    }
    EXPECT_EQ(first->placeholderLabel()->text(), QStringLiteral("••••"));

    click(first->placeholderLabel());
    click(first->placeholderLabel());  // a second tap does not open a second dialog
    auto* dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    int open = 0;
    // The && expression adds 1 or 0 per widget. The count is needed because waitFor returns a
    // single dialog even if two are open.
    for (QWidget* w : QApplication::topLevelWidgets()) open += qobject_cast<AdminPasswordDialog*>(w) && w->isVisible();
    EXPECT_EQ(open, 1);
    typeAndEnter(dialog->passwordField()->lineEdit(), "1234");
    // The value widget started this request itself, so there is no task to wait for and the
    // notifier is watched instead.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return notifier()->unlocked(); }));
    TestEnv::flushEvents();
    // Only the first value was tapped. The second is revealed as well because the unlock belongs
    // to the session and not to one widget.
    for (auto* value : {first, second}) {
        EXPECT_TRUE(value->isRevealed());
        EXPECT_TRUE(value->child()->isVisible());
        EXPECT_FALSE(value->placeholderLabel()->isVisible());
    }
}

TEST_F(AdminDialogTest, ChangePasswordFlowReportsOnlyWhatHappened) {
    storePassword("1234");
    auto cancelled = showAdminChangePasswordFlow(window_.get());
    auto* dialog = waitFor<AdminNewPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->cancelButton()->click();
    TestEnv::wait(std::move(cancelled));
    // Cancelling changes nothing, so there must be no message that claims a change.
    EXPECT_EQ(AppSnackBar::current(window_.get()), nullptr);
    EXPECT_TRUE(verify("1234"));

    auto changed = showAdminChangePasswordFlow(window_.get());
    dialog = waitFor<AdminNewPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    fillNewPassword(dialog, "5678", "5678");
    TestEnv::wait(std::move(changed));
    // The message appears only on this path, and the check below proves that the new password was
    // really stored.
    EXPECT_NE(AppSnackBar::current(window_.get()), nullptr);
    EXPECT_TRUE(verify("5678"));
}

// One unlock covers every protected action until the lock returns; actions that cannot be
// undone ask each time and say why, and the verification of a password change always asks.
TEST_F(AdminDialogTest, AnUnlockCoversTheProtectedActionsUntilTheLockReturns) {
    storePassword("1234");
    auto first = showAdminPasswordDialog(window_.get());
    auto* dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->noteLabel()->isVisible());
    typeAndEnter(dialog->passwordField()->lineEdit(), "1234");
    ASSERT_TRUE(TestEnv::wait(std::move(first)));
    TestEnv::flushEvents();

    // Nobody answers a dialog in these rounds, so each wait can finish only because the open
    // session answers true by itself.
    for (int action = 0; action < 3; ++action) {
        auto again = showAdminPasswordDialog(window_.get());
        EXPECT_TRUE(TestEnv::wait(std::move(again)));
        EXPECT_EQ(find<AdminPasswordDialog>(), nullptr);
    }

    // Lets both functions that ask despite an unlocked session run through the same checks;
    // saysWhy tells whether the note is expected.
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(QWidget*)> ask;
        bool saysWhy;
    };
    const Case asking[] = {{"every time", &showAdminPasswordDialogEveryTime, true},
                           {"verification", &requireAdminVerification, false}};
    for (const Case& c : asking) {
        SCOPED_TRACE(c.name);
        auto asked = c.ask(window_.get());
        dialog = waitFor<AdminPasswordDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->noteLabel()->isVisible(), c.saysWhy);
        if (c.saysWhy) {
            EXPECT_EQ(dialog->noteLabel()->text(), trKey("adminAuth.alwaysAsks"));
        }
        dialog->cancelButton()->click();
        EXPECT_FALSE(TestEnv::wait(std::move(asked)));
        EXPECT_TRUE(notifier()->unlocked());  // a refusal there leaves the unlock alone
        // The closed dialog has to be gone before the next round, or waitFor could return it in
        // place of the new one.
        TestEnv::flushEvents();
    }

    // After locking, the call that was answered three times without a dialog has to open one
    // again.
    notifier()->lock();
    auto locked = showAdminPasswordDialog(window_.get());
    dialog = waitFor<AdminPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->cancelButton()->click();
    EXPECT_FALSE(TestEnv::wait(std::move(locked)));
    EXPECT_FALSE(notifier()->unlocked());
}
