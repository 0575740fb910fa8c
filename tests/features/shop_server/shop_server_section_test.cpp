#include "features/shop_server/presentation/sections/shop_server_section.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "features/settings/presentation/fields/settings_switch_tile.h"
#include "features/settings/presentation/fields/settings_text_field.h"
#include "features/shop_server/data/sync/database_runner.h"
#include "shop_fixture.h"
#include "support/screenshots.h"
#include "support/test_admin_lock.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace shop_server;

namespace {

class ShopServerSectionTest : public ::testing::Test {
protected:
    shop_fixture::Shop shop;
    TestDatabase db;
    QTemporaryDir dir;
    TestAdminLock lock;
    std::shared_ptr<ShopServerLinkStore> store;
    std::shared_ptr<SyncService> sync;
    std::unique_ptr<QWidget> window;
    ShopServerSection* section = nullptr;

    void SetUp() override {
        serviceLocator().reset();
        lock.install();
        db.exec("CREATE TABLE IF NOT EXISTS till (till_id TEXT NOT NULL, till_code TEXT NOT NULL DEFAULT 'T1',"
                " joined INTEGER NOT NULL DEFAULT 0);"
                "CREATE TABLE IF NOT EXISTS outbox_events (till_seq INTEGER PRIMARY KEY, event_id TEXT NOT NULL UNIQUE,"
                " till_id TEXT NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL, local_time TEXT NOT NULL,"
                " server_seq INTEGER);"
                "INSERT INTO till (till_id) SELECT 'till-b' WHERE NOT EXISTS (SELECT 1 FROM till);"
                "UPDATE till SET till_id = 'till-b';"
                "INSERT INTO outbox_events (till_seq, event_id, till_id, kind, payload, local_time) VALUES "
                "(1, 'e1', 'till-b', 'sale.upsert', '{\"entity\":\"sale\",\"op\":\"upsert\",\"uid\":\"s1\","
                "\"state\":{},\"movements\":[]}', '2026-12-17T10:00:00+00:00')");
        store = std::make_shared<ShopServerLinkStore>(dir.filePath(QStringLiteral("shop-server.json")));
        sync = std::make_shared<SyncService>(databaseRunner(db.shared()), nullptr);
        sync->setTiming(
            {std::chrono::milliseconds(100), std::chrono::milliseconds(20), std::chrono::milliseconds(200)});
        serviceLocator().registerInstance<ShopServerLinkStore>(store);
        serviceLocator().registerInstance<SyncService>(sync);
        serviceLocator().registerInstance<DatabaseService>(db.shared());
    }
    void TearDown() override {
        window.reset();
        sync->stop();
        serviceLocator().reset();
        Screenshots::restoreDefaults();
    }

    void open() {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        section = static_cast<ShopServerSection*>(makeShopServerCard());
        layout->addWidget(section);
        layout->addStretch(1);
        window->resize(900, 720);
        window->show();
        TestEnv::flushEvents();
    }
    static void type(settings::SettingsTextField* field, const QString& text) {
        QLineEdit* edit = field->input()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void fill(const QString& password, const QString& code) {
        const ServerAddress address = shop.tillAddress();
        type(section->hostField(), address.host);
        type(section->portField(), QString::number(address.port));
        type(section->databaseField(), address.database);
        type(section->userField(), address.user);
        type(section->passwordField(), password);
        type(section->tillCodeField(), code);
    }
};

}  // namespace

// The shop's owner joins the till: a wrong password is named and nothing is kept; the right
// one keeps the link, sends the till's waiting event and shows the till online. Leaving
// stops the sync and forgets the link.
TEST_F(ShopServerSectionTest, JoiningShowsTheRefusalThenTheSyncAndLeavingForgetsTheLink) {
    open();
    EXPECT_EQ(section->stateText(), trKey("settings.shopServer.state.off"));
    EXPECT_FALSE(section->leaveButton()->isEnabled());

    fill(QStringLiteral("wrong"), QStringLiteral("t2 "));
    QTest::mouseClick(section->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(
        TestEnv::waitFor([&] { return section->problemText() == trKey("settings.shopServer.problem.refusedLogin"); }));
    EXPECT_FALSE(QFile::exists(store->path()));
    EXPECT_FALSE(sync->running());

    type(section->tillCodeField(), QStringLiteral("T-2"));
    QTest::mouseClick(section->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitFor(
        [&] { return section->problemText() == trKey("settings.shopServer.joinProblem.invalidTillCode"); }));

    fill(QStringLiteral("till-secret"), QStringLiteral("t2"));
    QTest::mouseClick(section->joinButton(), Qt::LeftButton);
    const QString online = trKey("settings.shopServer.state.online", {{QStringLiteral("code"), QStringLiteral("T2")}});
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->stateText() == online; })) << section->stateText().toStdString();
    ASSERT_TRUE(TestEnv::waitFor([&] { return shop.scalar("SELECT count(*) FROM ambrel.events") == 1; }));
    EXPECT_TRUE(TestEnv::waitFor([&] {
        return section->detailsText().startsWith(trPlural("settings.shopServer.waiting", 0));
    })) << section->detailsText().toStdString();
    EXPECT_EQ(shop.text("SELECT till_code FROM ambrel.tills"), "T2");
    EXPECT_EQ(db.scalar("SELECT till_code || joined FROM till"), "T21");
    ASSERT_TRUE(store->load().has_value());
    EXPECT_EQ(store->load()->address.password, QStringLiteral("till-secret"));
    EXPECT_TRUE(section->problemText().isEmpty());
    EXPECT_TRUE(section->leaveButton()->isEnabled());

    // The server goes away: the card says so, and the events made meanwhile wait.
    shop.server.stop(true);
    db.exec("INSERT INTO outbox_events (till_seq, event_id, till_id, kind, payload, local_time) VALUES "
            "(2, 'e2', 'till-b', 'sale.upsert', '{\"entity\":\"sale\",\"op\":\"upsert\",\"uid\":\"s2\","
            "\"state\":{},\"movements\":[]}', '2026-12-17T10:01:00+00:00')");
    sync->nudge();
    const QString offline =
        trKey("settings.shopServer.state.offline", {{QStringLiteral("code"), QStringLiteral("T2")}});
    EXPECT_TRUE(TestEnv::waitFor([&] { return section->stateText() == offline; }));
    EXPECT_TRUE(
        TestEnv::waitFor([&] { return section->problemText() == trKey("settings.shopServer.problem.unreachable"); }));
    EXPECT_TRUE(TestEnv::waitFor(
        [&] { return section->detailsText().startsWith(trPlural("settings.shopServer.waiting", 1)); }));

    QTest::mouseClick(section->leaveButton(), Qt::LeftButton);
    EXPECT_TRUE(TestEnv::waitFor([&] { return section->stateText() == trKey("settings.shopServer.state.off"); }));
    EXPECT_FALSE(QFile::exists(store->path()));
    EXPECT_FALSE(sync->running());
    EXPECT_EQ(db.scalar("SELECT joined FROM till"), "0");
}

// The card in both themes and both languages, joined and online with an event waiting after
// the server went away.
TEST_F(ShopServerSectionTest, Screenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    ShopServerLink link{shop.tillAddress(), QStringLiteral("T2")};
    ASSERT_TRUE(store->save(link));
    sync->start(link.address);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 0; }));
    shop.server.stop(true);
    db.exec("INSERT INTO outbox_events (till_seq, event_id, till_id, kind, payload, local_time) VALUES "
            "(2, 'e2', 'till-b', 'sale.upsert', '{}', '2026-12-17T10:01:00+00:00')");
    sync->nudge();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return sync->status().waiting == 1; }));
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            open();
            TestEnv::waitForAnimations(window.get());
            EXPECT_TRUE(Screenshots::save(window.get(), out, QStringLiteral("shop_server_card"), dark, locale));
            window.reset();
        }
    }
}
