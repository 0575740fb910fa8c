// Receipt settings saved through the settings page's receipt section reach the open counter
// and its next receipt, without a restart.
#include "features/pos/presentation/pos_screen_fixture.h"

#include "core/documents/receipt_printer.h"
#include "core/state/effective_settings.h"
#include "core/storage/preference_store.h"
#include "core/storage/theme_preference_service.h"
#include "core/widgets/app_input_field.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/sections/receipt_section.h"
#include "features/settings/presentation/widgets/settings_switch.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "support/scoped_settings.h"
#include "support/tool_output.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

class ReceiptSettingsTest : public PosScreenFixture {
protected:
    void SetUp() override {
        PosScreenFixture::SetUp();
        preferences = std::make_shared<SettingsPreferencesService>(store);
        repository = std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(database.shared()),
                                                          nullptr, preferences);
        cubit =
            std::make_shared<SettingsCubit>(std::make_shared<ThemePreferenceService>(store), preferences, repository);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit->loadStatus() == SettingsCubit::LoadStatus::loaded; }));
    }
    void TearDown() override {
        ReceiptPrinter::setDialogOverride({});
        PosScreenFixture::TearDown();
        cubit->close();
    }

    // One unit of the product paid in cash at the counter; the confirmation stays open.
    void sellOne(const char* id) {
        tapTile(id);
        ASSERT_TRUE(cartUnits(1));
        auto* dialog = openConfirmation();
        ASSERT_TRUE(dialog);
        dialog->cashStep()->field()->setText(QStringLiteral("10"));
        const auto before = screen->posCubit()->state().lastSale;
        dialog->confirmButton()->click();
        ASSERT_TRUE(TestEnv::waitUntil([&] {
            const auto done = screen->completedDialog();
            return screen->posCubit()->state().lastSale != before && done && done->isVisible();
        }));
    }
    QString pdfNumber(int n) const { return out.filePath(QStringLiteral("receipt-%1.pdf").arg(n)); }
    bool written(int n) const { return QFile::exists(pdfNumber(n)) && QFileInfo(pdfNumber(n)).size() > 0; }
    static QString textOf(const QString& pdf) {
        return runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    }

    ScopedSettings scoped;  // the data layer publishes what it loads and saves
    QTemporaryDir dir;
    QTemporaryDir out;
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    std::shared_ptr<SettingsPreferencesService> preferences;
    std::shared_ptr<SettingsRepository> repository;
    std::shared_ptr<SettingsCubit> cubit;
};

}  // namespace

TEST_F(ReceiptSettingsTest, AFooterAndPrintingBySelfSavedInTheSettingsTakeEffectOnTheNextSale) {
    insertProduct("w", "Mineral Water", 10, 2, 7.5, "W-1");
    openPage();
    int asked = 0;
    ReceiptPrinter::setDialogOverride([&] { return std::optional<QString>(pdfNumber(++asked)); });

    // As loaded: no footer, and a receipt prints only when asked for.
    sellOne("w");
    screen->completedDialog()->printButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return written(1); }));
    EXPECT_FALSE(textOf(pdfNumber(1)).contains(QStringLiteral("Come again")));
    screen->completedDialog()->newSaleButton()->click();

    // The receipt section of the settings page, as the page wires it.
    settings::ReceiptSection section(cubit->state().settings.receipt,
                                     [this](ReceiptSettings receipt) { cubit->updateReceipt(std::move(receipt)); });
    QObject::connect(cubit.get(), &CubitBase::stateChanged, &section,
                     [&] { section.setSection(cubit->state().settings.receipt); });
    section.show();
    QWidget* footer = section.footer()->input()->editor();
    ASSERT_NE(footer, nullptr);
    QTest::keyClicks(footer, QStringLiteral("Come again"));
    section.printAutomatically()->toggle()->click();
    ASSERT_TRUE(cubit->state().settings.receipt.printAutomatically);
    // An edit not yet saved changes nothing at the counter.
    EXPECT_FALSE(EffectiveSettings::current().printAutomatically);
    EXPECT_TRUE(EffectiveSettings::current().receiptFooter.isEmpty());
    TestEnv::wait(cubit->save());
    ASSERT_FALSE(cubit->state().errorMessage);

    // Stored where they always were: the footer in the shop's row, the switch in this till's file.
    EXPECT_EQ(database.scalar("SELECT receipt_footer FROM settings WHERE id = 1"), "Come again");
    ASSERT_TRUE(preferences->loadReceipt());
    EXPECT_TRUE(preferences->loadReceipt()->printAutomatically);

    // The next sale prints its receipt by itself, with the footer.
    sellOne("w");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return written(2); }));
    const QString text = textOf(pdfNumber(2));
    EXPECT_TRUE(text.contains(QStringLiteral("Come again"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Mineral Water"))) << text.toStdString();
    EXPECT_EQ(asked, 2);
}
