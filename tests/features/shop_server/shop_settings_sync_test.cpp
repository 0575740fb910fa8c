// The shop's settings on a real shop server: the first till gives the shop its settings, a
// till that joins later takes them, and a change saved on any till reaches the others.

#include "core/state/effective_settings.h"
#include "core/storage/preference_store.h"
#include "core/storage/theme_preference_service.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/datasources/settings_remote_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::SyncEngine;

namespace {

// The application's settings on a till's file, with preferences of its own.
struct TillSettings {
    explicit TillSettings(Till& till) {
        preferences = std::make_shared<SettingsPreferencesService>(store);
        repository =
            std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(till.shared()),
                                                 std::make_shared<SettingsRemoteDatasource>(nullptr), preferences);
        start();
    }
    ~TillSettings() { cubit->close(); }

    // The application starts (again).
    void start() {
        if (cubit) cubit->close();
        cubit =
            std::make_shared<SettingsCubit>(std::make_shared<ThemePreferenceService>(store), preferences, repository);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return cubit->loadStatus() != SettingsCubit::LoadStatus::loading; }));
        EXPECT_EQ(cubit->loadStatus(), SettingsCubit::LoadStatus::loaded);
    }
    const SettingsModel& shown() const { return cubit->state().settings; }
    void save() {
        TestEnv::wait(cubit->save());
        ASSERT_FALSE(cubit->state().errorMessage) << cubit->state().errorMessage->toStdString();
        ASSERT_FALSE(cubit->state().hasUnsavedChanges);
    }

    QTemporaryDir dir;
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    std::shared_ptr<SettingsPreferencesService> preferences;
    std::shared_ptr<SettingsRepository> repository;
    std::shared_ptr<SettingsCubit> cubit;
};

const char* const kShopRow = "SELECT store_name || '|' || currency || '|' || tax_enabled || '|' || tax_percentage || "
                             "'|' || vat_number || '|' || receipt_footer FROM settings";

}  // namespace

TEST(ShopSettingsSync, AJoiningTillTakesTheShopsSettingsAndAChangeOnItReachesTheOthers) {
    Shop shop;
    auto server = shop.connect();

    // Till 1 is set up with the shop's name, SAR and tax, then joins first.
    Till first("till-1", "T1", Till::Start::ownRows);
    TillSettings one(first);
    one.cubit->updateGeneral(one.shown().general.copyWith({.storeName = QStringLiteral("Al Noor Market")}));
    one.cubit->updateCurrencyTax(one.shown().currencyTax.copyWith({.currency = QStringLiteral("SAR"),
                                                                   .currencySymbol = QStringLiteral("ر.س"),
                                                                   .taxPercent = 15,
                                                                   .taxEnabled = true,
                                                                   .issueTaxInvoices = true,
                                                                   .sellerNameArabic = QStringLiteral("سوق النور"),
                                                                   .vatNumber = QStringLiteral("300000000000003")}));
    one.save();
    SyncEngine tillOne(first.runner(), first.applier());
    tillOne.syncOnce(*server);
    const std::string shopRow = "Al Noor Market|SAR|1|15.0|300000000000003|";
    ASSERT_EQ(first.text(kShopRow), shopRow);

    // Till 2 starts fresh ("Skip for now": the defaults), a person changes one setting before
    // it joins; then it joins.
    Till second("till-2", "T2", Till::Start::ownRows);
    TillSettings two(second);
    EXPECT_EQ(second.text(kShopRow).substr(second.text(kShopRow).find('|')), "|EGP|0|14.0||");
    two.cubit->updateGeneral(two.shown().general.copyWith({.storeName = QStringLiteral("Till two's name")}));
    two.save();
    SyncEngine tillTwo(second.runner(), second.applier());
    tillTwo.syncOnce(*server);
    tillOne.syncOnce(*server);

    EXPECT_EQ(second.text(kShopRow), shopRow);
    EXPECT_EQ(first.text(kShopRow), shopRow);
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events WHERE kind LIKE 'settings.%' AND till_id = 'till-2'"), 0);
    EXPECT_EQ(tillTwo.waiting(), 0);
    two.start();
    EXPECT_EQ(two.shown().general.storeName, QStringLiteral("Al Noor Market"));
    EXPECT_EQ(two.shown().currencyTax.currency, QStringLiteral("SAR"));
    EXPECT_TRUE(two.shown().currencyTax.taxEnabled);

    // A change saved on till 2 reaches till 1, its open settings and its receipts.
    two.cubit->updateReceipt(two.shown().receipt.copyWith({.footer = QStringLiteral("Thank you")}));
    two.save();
    tillTwo.syncOnce(*server);
    tillOne.syncOnce(*server);
    EXPECT_EQ(first.text(kShopRow), "Al Noor Market|SAR|1|15.0|300000000000003|Thank you");
    TestEnv::wait(one.cubit->takeShopSettings());
    EXPECT_EQ(one.shown().receipt.footer, QStringLiteral("Thank you"));
    EXPECT_EQ(TestEnv::wait(pos::loadReceiptSetup()).receipt.footer, QStringLiteral("Thank you"));
    // After a restart too, the receipt and its tax invoice carry the shop's settings.
    EffectiveSettings::instance().set({});
    one.start();
    const pos::ReceiptSetup receipt = TestEnv::wait(pos::loadReceiptSetup());
    EXPECT_EQ(receipt.storeName, QStringLiteral("Al Noor Market"));
    EXPECT_EQ(receipt.receipt.footer, QStringLiteral("Thank you"));
    EXPECT_TRUE(receipt.taxInvoice.issue);
    EXPECT_EQ(receipt.taxInvoice.nameArabic, QStringLiteral("سوق النور"));
    EXPECT_EQ(receipt.taxInvoice.vatNumber, QStringLiteral("300000000000003"));
}
