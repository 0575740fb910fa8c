// The first start's welcome, driven as a person would: over real settings (a database, a
// preference file) and the real administrator password store.

#include "settings_test_fixture.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/storage/box_store.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/custom_text_field.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/dialogs/welcome_dialog.h"
#include "features/settings/presentation/fields/settings_dropdown.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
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

    std::shared_ptr<SettingsCubit> settingsCubit;
    QTemporaryDir adminDir;
    BoxStore adminStore;
    std::shared_ptr<AdminPasswordLocalSource> source;
    std::shared_ptr<AdminAuthCubit> adminCubit;
    QWidget window;
};

}  // namespace

// Finished: the store's name and currency are in the stored settings, the password opens
// the administrator lock, and the welcome is not offered again.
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
    EXPECT_FALSE(settingsCubit->state().hasUnsavedChanges);
    EXPECT_TRUE(TestEnv::wait(source->verify(QStringLiteral("owner-1234"))));
    EXPECT_FALSE(TestEnv::wait(source->verify(QStringLiteral("owner-9999"))));
    EXPECT_EQ(done(), true);
    EXPECT_FALSE(wanted());
}

// Skipped, with the button or Escape: nothing stored, and never offered again.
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
    auto findDialog = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<WelcomeDialog*>(top); dialog && dialog->isVisible()) return dialog;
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
