// The first start's welcome, driven as a person would: over real settings (a database, a
// preference file) and the real administrator password store.

#include "settings_test_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_dialog.h"
#include "core/localization/localization.h"
#include "core/storage/box_store.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/dialogs/welcome_dialog.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

using settings::WelcomeDialog;
namespace FirstStart = settings::FirstStart;

namespace {

const QString kDoneKey = QString::fromLatin1(WelcomeDialog::kDoneKey);

class WelcomeTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        settingsCubit = std::make_shared<SettingsCubit>(theme, preferences, repository);
        TestEnv::waitUntil([this] { return settingsCubit->loadStatus() != SettingsCubit::LoadStatus::loading; });
        adminStore.setHome(adminDir.path());
        source = std::make_shared<AdminPasswordLocalSource>(adminStore);
        adminCubit = std::make_shared<AdminAuthCubit>(source, std::make_shared<AdminPasswordSyncService>());
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override {
        // The dialogs are the window's; a test that stopped early leaves one open.
        for (auto* dialog : window.findChildren<WelcomeDialog*>()) dialog->hide();
        serviceLocator().reset();
        settingsCubit->close();
        SettingsFixture::TearDown();
    }

    bool wanted() { return TestEnv::wait(FirstStart::welcomeWanted(&store, database.shared(), source)); }

    WelcomeDialog* openDialog() {
        auto* dialog = new WelcomeDialog(settingsCubit, adminCubit, &store, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        TestEnv::waitUntil([dialog] { return dialog->storeNameField()->field()->lineEdit()->hasFocus(); });
        return dialog;
    }
    static void type(CustomTextField* field, const QString& text) {
        QLineEdit* edit = field->field()->lineEdit();
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(edit, text);
    }
    std::optional<bool> done() const { return store.getBool(kDoneKey); }
    std::string settingsEvents() {
        return database.scalar("SELECT count(*) FROM outbox_events WHERE kind LIKE 'settings.%'");
    }

    std::shared_ptr<SettingsCubit> settingsCubit;
    QTemporaryDir adminDir;
    BoxStore adminStore;
    std::shared_ptr<AdminPasswordLocalSource> source;
    std::shared_ptr<AdminAuthCubit> adminCubit;
    QWidget window;
};

}  // namespace

// Finished: the store's name and currency are in the stored settings (no shop event), the
// password opens the administrator lock, and the welcome is not offered again.
TEST_F(WelcomeTest, FinishingStoresTheValuesAsTheSettingsPageDoes) {
    ASSERT_TRUE(wanted());
    WelcomeDialog* dialog = openDialog();
    QPointer<WelcomeDialog> alive(dialog);

    // Enter with fields missing names each problem and closes nothing.
    QTest::keyClick(dialog->storeNameField()->field()->lineEdit(), Qt::Key_Return);
    QTest::keyClick(dialog->confirmField()->field()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(alive && dialog->isVisible());
    EXPECT_EQ(dialog->storeNameField()->field()->errorText(), trKey("welcome.storeNameRequired"));
    EXPECT_EQ(dialog->passwordField()->field()->errorText(), trKey("adminAuth.passwordTooShort"));

    type(dialog->storeNameField(), QStringLiteral("  Corner Grocery "));
    const int usd = dialog->currencyDropdown()->items().indexOf(QVariant(QStringLiteral("USD")));
    ASSERT_GE(usd, 0);
    dialog->currencyDropdown()->choose(usd);
    type(dialog->passwordField(), QStringLiteral("owner-1234"));
    type(dialog->confirmField(), QStringLiteral("owner-9999"));
    QTest::keyClick(dialog->confirmField()->field()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(alive && dialog->isVisible());
    EXPECT_EQ(dialog->confirmField()->field()->errorText(), trKey("adminAuth.passwordsDoNotMatch"));
    dialog->confirmField()->setText(QString());
    type(dialog->confirmField(), QStringLiteral("owner-1234"));
    QTest::keyClick(dialog->confirmField()->field()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); }));

    const SettingsBusinessData row = localRow();
    EXPECT_EQ(row.storeName, QStringLiteral("Corner Grocery"));
    EXPECT_EQ(row.currency, QStringLiteral("USD"));
    EXPECT_EQ(row.currencySymbol, QStringLiteral("$"));
    EXPECT_EQ(settingsEvents(), "0");  // a till that joins a shop later takes the shop's
    EXPECT_FALSE(settingsCubit->state().hasUnsavedChanges);
    EXPECT_TRUE(TestEnv::wait(source->verify(QStringLiteral("owner-1234"))));
    EXPECT_FALSE(TestEnv::wait(source->verify(QStringLiteral("owner-9999"))));
    EXPECT_EQ(done(), true);
    EXPECT_FALSE(wanted());
}

// Skipped, with the button or Escape: nothing stored (no shop event either), and never
// offered again.
TEST_F(WelcomeTest, SkippingStoresNothingAndIsFinal) {
    const QString storedName = localRow().storeName;
    for (const bool escape : {false, true}) {
        store.remove(kDoneKey);
        ASSERT_TRUE(wanted()) << escape;
        WelcomeDialog* dialog = openDialog();
        QPointer<WelcomeDialog> alive(dialog);
        type(dialog->storeNameField(), QStringLiteral("Typed but skipped"));
        type(dialog->passwordField(), QStringLiteral("never-kept"));
        if (escape)
            QTest::keyClick(dialog->passwordField()->field()->lineEdit(), Qt::Key_Escape);
        else
            dialog->skipButton()->click();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); })) << escape;

        EXPECT_EQ(localRow().storeName, storedName) << escape;
        EXPECT_EQ(settingsEvents(), "0") << escape;
        EXPECT_FALSE(settingsCubit->state().hasUnsavedChanges) << escape;
        EXPECT_FALSE(TestEnv::wait(source->hasPasswordSet())) << escape;
        EXPECT_EQ(done(), true) << escape;
        EXPECT_FALSE(wanted()) << escape;
    }
}

// A shop already in use (a product, a sale, or an administrator password) is never
// welcomed; an empty one is, until the welcome has been seen.
TEST_F(WelcomeTest, OnlyANewShopIsWelcomed) {
    EXPECT_TRUE(wanted());
    database.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks')");
    database.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
    const std::pair<const char*, const char*> uses[] = {
        {"INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES ('p1', 'Tea', 1, 1, 1, 2)",
         "DELETE FROM products"},
        {"INSERT INTO sales (id) VALUES ('s1')", "DELETE FROM sales"},
    };
    for (const auto& [add, remove] : uses) {
        database.exec(add);
        EXPECT_FALSE(wanted()) << add;
        database.exec(remove);
        EXPECT_TRUE(wanted()) << remove;
    }
    TestEnv::wait(adminCubit->changePassword(QStringLiteral("set-before")));
    EXPECT_FALSE(wanted());
}

namespace {

// Each channel of the window's pixel at `at` as the scrim leaves it.
QColor dimmedBy(QColor under, const QColor& scrim) {
    const auto dim = [&](int channel) { return qRound(channel * (1 - scrim.alphaF())); };
    return QColor(dim(under.red()), dim(under.green()), dim(under.blue()));
}

void expectNear(const QColor& seen, const QColor& wanted) {
    EXPECT_NEAR(seen.red(), wanted.red(), 2);
    EXPECT_NEAR(seen.green(), wanted.green(), 2);
    EXPECT_NEAR(seen.blue(), wanted.blue(), 2);
}

}  // namespace

// The welcome is a layer of the window, not a window of its own (one surface of the window's
// size, not two), and keeps what made it a modal dialog: it covers and dims the window as it
// changes size, also over a message the window shows later; Tab goes round its own fields; a
// click beside its card reaches nothing under it; Escape skips it and gives the focus back.
TEST_F(WelcomeTest, ItShowsInsideTheWindowDimmedAndKeepsKeysAndClicksToItself) {
    auto* beneath = new QPushButton(QStringLiteral("beneath"), &window);
    beneath->setGeometry(10, 10, 120, 40);
    beneath->show();
    window.activateWindow();
    beneath->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([beneath] { return QApplication::focusWidget() == beneath; }));
    int clicked = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&clicked] { ++clicked; });
    window.setAutoFillBackground(true);
    QPalette light = window.palette();
    light.setColor(QPalette::Window, QColor(250, 248, 255));
    window.setPalette(light);
    const QPoint corner(window.width() - 5, window.height() - 5);
    const QPoint onButton = beneath->geometry().center();
    const QImage before = window.grab().toImage();

    WelcomeDialog* dialog = openDialog();
    QPointer<WelcomeDialog> alive(dialog);
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->window(), &window);
    EXPECT_EQ(dialog->geometry(), window.rect());
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_NE(qobject_cast<WelcomeDialog*>(top), dialog);

    // The window's own pixels beside the card, its background and its button, are dimmed.
    const QImage shown = window.grab().toImage();
    for (const QPoint& at : {corner, onButton}) {
        ASSERT_FALSE(dialog->cardGeometry().contains(at));
        expectNear(QColor(shown.pixel(at)), dimmedBy(QColor(before.pixel(at)), AppDialog::scrimColor()));
    }

    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QSet<QWidget*> reached;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(dialog->isAncestorOf(focused)) << focused->metaObject()->className();
            reached.insert(focused);
        }
        EXPECT_TRUE(reached.contains(dialog->storeNameField()->field()->lineEdit()));
        EXPECT_TRUE(reached.contains(dialog->confirmField()->field()->lineEdit()));
    }

    QWidget* hit = window.childAt(onButton);
    EXPECT_TRUE(hit == dialog || dialog->isAncestorOf(hit));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, onButton));
    EXPECT_EQ(clicked, 0);
    EXPECT_TRUE(alive && dialog->isVisible());  // a stray click does not skip it

    // A message the window shows meanwhile stays under the scrim, its button out of reach.
    int acted = 0;
    AppSnackBar::showSuccessWithAction(
        &window, QStringLiteral("saved"), QStringLiteral("undo"), [&acted] { ++acted; }, 60000);
    QWidget* message = AppSnackBar::current(&window);
    ASSERT_NE(message, nullptr);
    auto* action = message->findChild<QPushButton*>(QStringLiteral("AppSnackBarAction"));
    ASSERT_NE(action, nullptr);
    const QPoint onAction = action->mapTo(&window, action->rect().center());
    ASSERT_FALSE(dialog->cardGeometry().contains(onAction));
    hit = window.childAt(onAction);
    EXPECT_TRUE(hit == dialog || dialog->isAncestorOf(hit));
    const QPoint onMessage = message->mapTo(&window, QPoint(12, message->height() / 2));
    const QImage withMessage = window.grab().toImage();
    dialog->hide();
    const QImage messageAlone = window.grab().toImage();
    dialog->show();
    expectNear(QColor(withMessage.pixel(onMessage)),
               dimmedBy(QColor(messageAlone.pixel(onMessage)), AppDialog::scrimColor()));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, onAction));
    EXPECT_EQ(acted, 0);

    window.resize(1200, 800);
    TestEnv::flushEvents();
    EXPECT_EQ(dialog->geometry(), window.rect());
    EXPECT_NEAR(dialog->cardGeometry().center().x(), window.width() / 2, 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(alive && alive->isVisible());
    EXPECT_EQ(done(), true);
    EXPECT_EQ(QApplication::focusWidget(), beneath);
}

// The application's hook: over the window on a first start, not at all on a shop in use.
TEST_F(WelcomeTest, TheHookOffersTheWelcomeOnAFirstStartOnly) {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<SettingsCubit>(settingsCubit);
    sl.registerInstance<AdminAuthCubit>(adminCubit);
    sl.registerInstance<AdminPasswordLocalSource>(source);
    sl.registerInstance<DatabaseService>(database.shared());
    PreferenceStore& global = PreferenceStore::instance();
    const std::optional<bool> before = global.getBool(kDoneKey);
    global.remove(kDoneKey);
    auto findDialog = [this] {
        for (auto* dialog : window.findChildren<WelcomeDialog*>())
            if (dialog->isVisible()) return dialog;
        return static_cast<WelcomeDialog*>(nullptr);
    };

    auto offered = FirstStart::offerWelcome(&window);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return findDialog() != nullptr; }));
    findDialog()->skipButton()->click();
    TestEnv::wait(std::move(offered));
    EXPECT_EQ(global.getBool(kDoneKey), true);

    // A shop in use, welcome never seen: the hook finishes without a dialog.
    global.remove(kDoneKey);
    database.exec("INSERT INTO sales (id) VALUES ('s1')");
    TestEnv::wait(FirstStart::offerWelcome(&window));
    EXPECT_EQ(findDialog(), nullptr);
    EXPECT_FALSE(global.contains(kDoneKey));

    if (before) global.setBool(kDoneKey, *before);
}
