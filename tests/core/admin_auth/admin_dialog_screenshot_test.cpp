// Renders the administrator dialogs in light and dark, English and Arabic, into PNG files
// in $AMBREL_SCREENSHOT_DIR.
#include "admin_dialog_fixture.h"
#include "core/admin_auth/admin_new_password_dialog.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_reset_otp_dialog.h"
#include "core/admin_auth/admin_protected_value.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KitTest;

namespace {

// A dialog is a window of its own and is missing from the grab of its parent. Each visible overlay
// is therefore grabbed separately and painted at its place relative to the window. List order is
// stacking order, so the topmost dialog comes last.
QImage composite(QWidget* window, const QList<QWidget*>& overlays) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    for (QWidget* overlay : overlays) {
        if (!overlay || !overlay->isVisible()) continue;
        const QPoint at = window->mapFromGlobal(overlay->mapToGlobal(QPoint(0, 0)));
        painter.drawPixmap(at, overlay->grab());
    }
    return image;
}

class Backdrop : public QWidget {
protected:
    // Reads the colour at paint time, so the backdrop follows the theme that is active when it is
    // drawn.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::colors().background);
    }
};

class AdminDialogScreenshots : public AdminDialogTest {
protected:
    void SetUp() override {
        dir_ = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
        // Skipping returns before the base set-up has run. Googletest then leaves out the test
        // body but still calls the inherited TearDown.
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        QDir().mkpath(dir_);
        AdminDialogTest::SetUp();
    }
    void save(const QImage& image, const QString& name, bool dark, const QString& locale) {
        const QString path = QDir(dir_).filePath(
            QStringLiteral("%1_%2_%3.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"), locale));
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }
    // Hides the fixture's temporary folder of the same name: save() writes here, while the base
    // class goes on using its own dir_ for the box store.
    QString dir_;
};

}  // namespace

TEST_F(AdminDialogScreenshots, DialogsAndMaskedValues) {
    storePassword("1234");
    // Two themes times two languages make four rounds of five pictures, 20 files in all, with
    // names such as admin_code_dialog_dark_ar.png.
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            // Theme and language are set before any widget of the round is built, and last until
            // the window is gone.
            ThemeScope theme(dark);
            LocaleScope language(locale);
            Backdrop window;
            window.resize(1280, 720);
            ScreenScale::instance().setWindowSize(window.size());
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(40, 40, 40, 40);
            column->addWidget(
                new AdminProtectedValue(new AppLabel("EGP 1,250.00"), "••••", std::nullopt, Qt::AlignLeading, &window));
            column->addWidget(new AdminProtectedValue(new AppLabel("EGP 80.00"), "••••••••••••", std::nullopt,
                                                      Qt::AlignLeading, &window));
            column->addStretch(1);
            window.show();
            TestEnv::waitForAnimations();
            save(composite(&window, {}), "admin_protected_values", dark, locale);

            auto* password = new AdminPasswordDialog(true, cubit(), notifier(), {}, &window);
            password->open();
            TestEnv::waitForAnimations();
            // The stored password is "1234", so this attempt is refused and brings up the recovery
            // button for the picture.
            typeAndEnter(password->passwordField()->lineEdit(), "wrong");
            TestEnv::waitUntil([&] { return password->forgotButton()->isVisible() && !password->isBusy(); });
            // A refused password empties the field, so text is put back to show it filled.
            password->passwordField()->setText("secret");
            TestEnv::waitForAnimations();
            save(composite(&window, {password}), "admin_password_dialog", dark, locale);

            // The password dialog stays open as the parent and is drawn first below, with the code
            // dialog on top.
            auto* code = new AdminPasswordResetOtpDialog("owner@shop.test", nullptr, password);
            code->open();
            TestEnv::waitForAnimations();
            save(composite(&window, {password, code}), "admin_code_dialog", dark, locale);
            code->done(QDialog::Rejected);

            // The first password dialog is still open but not in the list given to composite(), so
            // it does not appear here.
            auto* always = new AdminPasswordDialog(true, cubit(), notifier(), {}, &window);
            always->setNote(trKey("adminAuth.alwaysAsks"));
            always->open();
            TestEnv::waitForAnimations();
            save(composite(&window, {always}), "admin_password_dialog_always", dark, locale);
            always->done(QDialog::Rejected);
            delete always;

            auto* fresh = new AdminNewPasswordDialog(trKey("adminAuth.setNewTitle"), &window);
            fresh->open();
            // Three characters are too few and the two entries differ, so save() refuses and the
            // dialog stays open with its errors.
            fresh->newPasswordField()->setText("abc");
            fresh->confirmField()->setText("abd");
            fresh->save();
            TestEnv::waitForAnimations();
            save(composite(&window, {fresh}), "admin_new_password_dialog", dark, locale);
            fresh->done(QDialog::Rejected);
            password->done(QDialog::Rejected);
            // The code dialog is a child of the password dialog, so it must go first; deleting the
            // parent would take it along and leave this pointer dangling.
            delete code;
            delete fresh;
            delete password;
        }
    }
}
