#include "features/shop_server/presentation/sections/shop_server_section.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/bidi_text.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/sync/server_clock.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "features/shop_server/data/sync/database_runner.h"
#include "shop_fixture.h"
#include "support/screenshots.h"
#include "support/test_admin_lock.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <mutex>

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
                "(1, '00000000-0000-7000-8000-000000000001', 'till-b', 'sale.upsert', "
                "'{\"entity\":\"sale\",\"op\":\"upsert\",\"uid\":\"s1\","
                "\"state\":{},\"movements\":[]}', '2026-12-17T10:00:00+00:00')");
        store = std::make_shared<ShopServerLinkStore>(dir.filePath(QStringLiteral("shop-server.json")));
        sync = std::make_shared<SyncService>(databaseRunner(db.shared()), tillApplier());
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

    // A shop whose first till sent 60 events: a unit, a category and 58 products holding
    // 1 to 58 units.
    void seedShop() {
        shop_fixture::Till first("till-a", "T1", shop_fixture::Till::Start::ownRows);
        first.service()
            .run([](SQLite::Database& base) {
                base.exec("INSERT INTO units (name, symbol) VALUES ('Piece', 'pc');"
                          "INSERT INTO categories (name) VALUES ('Shop');"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 58) "
                          "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, "
                          "current_stock) SELECT 'old-' || i, 'Old ' || i, c.id, u.id, 1, 2, i FROM n, categories c, "
                          "units u");
            })
            .waitForFinished();
        auto server = shop.connect();
        SyncEngine(first.runner(), first.applier()).syncOnce(*server);
        ASSERT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 60);
        db.exec("DELETE FROM outbox_events");
        sync->setOptions({500, 10, 10});
        // The sync's thread waits after the batch that brought `heldAt` events, until the
        // test moves on or the sync is stopped.
        sync->setAfterPullBatch([this](long long applied, long long) {
            std::unique_lock lock(holdMutex);
            while (heldAt == applied && !sync->stopping()) holdChanged.wait_for(lock, std::chrono::milliseconds(5));
        });
    }
    void holdAfter(long long applied) {
        std::lock_guard lock(holdMutex);
        heldAt = applied;
        holdChanged.notify_all();
    }

    std::mutex holdMutex;
    std::condition_variable holdChanged;
    long long heldAt = 0;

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
    // The leave confirmation, once it shows.
    static AppConfirmDialog* leaveDialog() {
        AppConfirmDialog* dialog = nullptr;
        TestEnv::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<AppConfirmDialog*>(top);
                    open && open->isVisible() && open->objectName() == QLatin1String("ShopServerLeaveDialog"))
                    dialog = open;
            return dialog != nullptr;
        });
        return dialog;
    }
    void leave(bool confirmed) {
        QTest::mouseClick(section->leaveButton(), Qt::LeftButton);
        AppConfirmDialog* dialog = leaveDialog();
        ASSERT_NE(dialog, nullptr);
        (confirmed ? dialog->confirmButton() : dialog->cancelButton())->click();
        TestEnv::flushEvents();
    }
    static QString joinFailure(const char* why) {
        return trKey(why) + QLatin1Char(' ') + trKey("settings.shopServer.joinProblem.notJoined");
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
    ASSERT_TRUE(TestEnv::waitFor(
        [&] { return section->problemText() == joinFailure("settings.shopServer.problem.refusedLogin"); }));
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
            "(2, '00000000-0000-7000-8000-000000000002', 'till-b', 'sale.upsert', "
            "'{\"entity\":\"sale\",\"op\":\"upsert\",\"uid\":\"s2\","
            "\"state\":{},\"movements\":[]}', '2026-12-17T10:01:00+00:00')");
    sync->nudge();
    const QString offline =
        trKey("settings.shopServer.state.offline", {{QStringLiteral("code"), QStringLiteral("T2")}});
    EXPECT_TRUE(TestEnv::waitFor([&] { return section->stateText() == offline; }));
    EXPECT_TRUE(
        TestEnv::waitFor([&] { return section->problemText() == trKey("settings.shopServer.problem.unreachable"); }));
    EXPECT_TRUE(TestEnv::waitFor(
        [&] { return section->detailsText().startsWith(trPlural("settings.shopServer.waiting", 1)); }));

    leave(true);
    EXPECT_TRUE(TestEnv::waitFor([&] { return section->stateText() == trKey("settings.shopServer.state.off"); }));
    EXPECT_FALSE(QFile::exists(store->path()));
    EXPECT_FALSE(sync->running());
    EXPECT_EQ(db.scalar("SELECT joined FROM till"), "0");
}

// A new till joins a shop whose server holds 60 events: the card shows how many it applied of
// them, batch by batch, while the window goes on answering, then that all arrived, in both
// languages. Leaving in the middle of a catch-up stops it; joining again goes on from there.
TEST_F(ShopServerSectionTest, ANewTillShowsItsCatchUpAndLeavingCutsItShort) {
    seedShop();
    holdAfter(10);

    open();
    fill(QStringLiteral("till-secret"), QStringLiteral("t2"));
    QTest::mouseClick(section->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->progressShown(); }));
    EXPECT_DOUBLE_EQ(section->progressFraction(), 10.0 / 60.0);
    EXPECT_EQ(section->stateText(),
              trKey("settings.shopServer.state.online", {{QStringLiteral("code"), QStringLiteral("T2")}}));
    EXPECT_EQ(section->progressText(),
              trPlural("settings.shopServer.receiving", 60, {{QStringLiteral("applied"), QStringLiteral("10")}}));
    // The window answers while the sync holds.
    type(section->hostField(), QStringLiteral("typed.while.joining"));
    EXPECT_EQ(section->hostField()->text(), QStringLiteral("typed.while.joining"));

    holdAfter(30);
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->progressFraction() == 0.5; }));
    EXPECT_EQ(section->progressText(),
              trPlural("settings.shopServer.receiving", 60, {{QStringLiteral("applied"), QStringLiteral("30")}}));

    // Leaving now stops the catch-up after the batch it is in.
    // (The administrator password given to join still holds.)
    leave(true);
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->stateText() == trKey("settings.shopServer.state.off"); }));
    EXPECT_FALSE(sync->running());
    EXPECT_FALSE(section->progressShown());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM applied_events"), "30");
    const long long applied = 30;

    // Joining again goes on from where it stopped and ends with everything.
    holdAfter(0);
    fill(QStringLiteral("till-secret"), QStringLiteral("t2"));
    QTest::mouseClick(section->joinButton(), Qt::LeftButton);

    ASSERT_TRUE(TestEnv::waitFor([&] { return section->progressFraction() == 1.0; }));
    const long long rest = 60 - applied;
    EXPECT_EQ(section->progressText(), trPlural("settings.shopServer.received", rest));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM applied_events"), "60");
    EXPECT_EQ(db.scalar("SELECT printf('%.0f', SUM(current_stock)) FROM products WHERE id LIKE 'old-%'"), "1711");

    // The same card in Arabic.
    const QString english = section->progressText();
    Localization::instance().setLocale(QStringLiteral("ar"));
    open();
    EXPECT_EQ(section->progressText(), trPlural("settings.shopServer.received", rest));
    EXPECT_NE(section->progressText(), english);
    EXPECT_FALSE(section->progressText().contains(QLatin1Char('{')));
    Localization::instance().setLocale(QStringLiteral("en"));
}

// A join that fails says that nothing was joined, and an unreachable server is not told as
// sales waiting for it; a server that takes this till only over TLS and offers it none is
// named for what it is. In both languages.
TEST_F(ShopServerSectionTest, AFailedJoinSaysNothingWasJoinedAndNamesAServerTakingOnlyTls) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Every network line of the server's pg_hba.conf becomes hostssl; the server offers no TLS.
    // (Read whole before it is written: COPY empties its file first.)
    const QString hba = shop.server.psql(QStringLiteral("SHOW hba_file"));
    shop.server.psql(QStringLiteral("CREATE TEMP TABLE hba AS SELECT n, regexp_replace(line, '^host\\s', 'hostssl ') "
                                    "AS line FROM regexp_split_to_table(pg_read_file(current_setting('hba_file')), "
                                    "E'\\n') WITH ORDINALITY AS t(line, n); "
                                    "COPY (SELECT line FROM hba ORDER BY n) TO '%1'")
                         .arg(hba));
    shop.server.psql(QStringLiteral("SELECT pg_reload_conf()"));

    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        Localization::instance().setLocale(locale);
        open();
        fill(QStringLiteral("till-secret"), QStringLiteral("T2"));
        type(section->hostField(), QStringLiteral("127.0.0.1"));
        type(section->portField(), QString::number(closedPort));
        QTest::mouseClick(section->joinButton(), Qt::LeftButton);
        if (locale == QLatin1String("en")) {
            ASSERT_TRUE(TestAdminLock::answer(true));
        }
        const QString unreachable = joinFailure("settings.shopServer.joinProblem.unreachable");
        EXPECT_TRUE(TestEnv::waitFor([&] { return section->problemText() == unreachable; }))
            << section->problemText().toStdString();
        EXPECT_FALSE(section->problemText().contains(trKey("settings.shopServer.problem.unreachable")));

        type(section->portField(), QString::number(shop.server.port()));
        QTest::mouseClick(section->joinButton(), Qt::LeftButton);
        const QString onlyTls = joinFailure("settings.shopServer.problem.encryptionRequired");
        EXPECT_TRUE(TestEnv::waitFor([&] { return section->problemText() == onlyTls; }))
            << section->problemText().toStdString();
        EXPECT_FALSE(QFile::exists(store->path()));
        EXPECT_FALSE(sync->running());
        EXPECT_EQ(section->stateText(), trKey("settings.shopServer.state.off"));
        window.reset();
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// Leaving asks first: a cancel keeps the till joined. Once left, the form still holds the
// server's details, the password too, while the link file is gone.
TEST_F(ShopServerSectionTest, LeavingAsksFirstAndKeepsTheFormFilled) {
    open();
    fill(QStringLiteral("till-secret"), QStringLiteral("T2"));
    QTest::mouseClick(section->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(TestAdminLock::answer(true));
    const QString online = trKey("settings.shopServer.state.online", {{QStringLiteral("code"), QStringLiteral("T2")}});
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->stateText() == online; }));

    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        Localization::instance().setLocale(locale);
        QTest::mouseClick(section->leaveButton(), Qt::LeftButton);
        AppConfirmDialog* dialog = leaveDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), trKey("settings.shopServer.leaveConfirm.title"));
        EXPECT_EQ(dialog->messageLabel()->text(), trKey("settings.shopServer.leaveConfirm.message"));
        dialog->cancelButton()->click();
        TestEnv::flushEvents();
        EXPECT_TRUE(sync->running());
        EXPECT_TRUE(QFile::exists(store->path()));
    }
    Localization::instance().setLocale(QStringLiteral("en"));

    leave(true);
    ASSERT_TRUE(TestEnv::waitFor([&] { return section->stateText() == trKey("settings.shopServer.state.off"); }));
    EXPECT_FALSE(QFile::exists(store->path()));
    EXPECT_FALSE(sync->running());
    const ServerAddress address = shop.tillAddress();
    EXPECT_EQ(section->hostField()->text(), address.host);
    EXPECT_EQ(section->portField()->text(), QString::number(address.port));
    EXPECT_EQ(section->databaseField()->text(), address.database);
    EXPECT_EQ(section->userField()->text(), address.user);
    EXPECT_EQ(section->passwordField()->text(), QStringLiteral("till-secret"));
    EXPECT_EQ(section->tillCodeField()->text(), QStringLiteral("T2"));

    // Joining again takes the form as it stands.
    QTest::mouseClick(section->joinButton(), Qt::LeftButton);
    EXPECT_TRUE(TestEnv::waitFor([&] { return section->stateText() == online; }));
}

// Other tills' events this till holds back are listed by till and reason, and two tills'
// changes to one field of a product name the product and the field, in both languages.
TEST_F(ShopServerSectionTest, TheCardListsHeldBackEventsAndFieldConflicts) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks');"
            "INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');"
            "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, current_stock) "
            "VALUES ('p1', 'Green tea', 1, 1, 1, 2, 0);"
            "CREATE TABLE IF NOT EXISTS sync_problems (id INTEGER PRIMARY KEY, event_id TEXT NOT NULL, "
            "kind TEXT NOT NULL, subject TEXT NOT NULL, detail TEXT NOT NULL, "
            "noted_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP, UNIQUE (event_id, kind, subject));"
            "INSERT INTO sync_problems (event_id, kind, subject, detail) VALUES ('e9', 'field_conflict', 'p1', "
            "'{\"entity\": \"product\", \"fields\": [\"name\", \"selling_price\"], \"kept\": \"e9\"}')");
    sync->setAfterPass([](SyncEngine::Pass& pass) {
        pass.setAside = {
            {"T1", "newer_version", 3}, {"T3", "waiting", 1}, {"T4", "unreadable", 2}, {"T5", "refused", 1}};
    });
    ShopServerLink link{shop.tillAddress(), QStringLiteral("T2")};
    ASSERT_TRUE(store->save(link));
    sync->start(link.address);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !sync->status().setAside.empty(); }));

    const auto till = [](const char* code) {
        return QVariantMap{{QStringLiteral("till"), BidiText::leftToRight(QString::fromLatin1(code))}};
    };
    QStringList englishLines;
    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        Localization::instance().setLocale(locale);
        open();
        const QStringList expected = {
            trKey("settings.shopServer.notes.fieldConflict",
                  {{QStringLiteral("subject"), BidiText::isolated(QStringLiteral("Green tea"))},
                   {QStringLiteral("fields"), BidiText::leftToRight(QStringLiteral("name")) + QStringLiteral(", ") +
                                                  BidiText::leftToRight(QStringLiteral("selling_price"))}}),
            trPlural("settings.shopServer.setAside.newerVersion", 3, till("T1")),
            trPlural("settings.shopServer.setAside.waiting", 1, till("T3")),
            trPlural("settings.shopServer.setAside.unreadable", 2, till("T4")),
            trPlural("settings.shopServer.setAside.refused", 1, till("T5")),
        };
        for (const QString& line : expected) {
            EXPECT_TRUE(section->notesText().contains(line)) << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1Char('{'))) << line.toStdString();
            if (locale == QLatin1String("ar")) {
                EXPECT_FALSE(englishLines.contains(line)) << line.toStdString();
            }
        }
        if (locale == QLatin1String("en")) englishLines = expected;
        window.reset();
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

// A till whose clock is six minutes ahead of the server's is told so on the card, in both
// languages, and at the counter; once the clocks agree the warnings go.
TEST_F(ShopServerSectionTest, AClockSixMinutesOffIsNamedOnTheCardAndAtTheCounter) {
    sync->setClock([] { return QDateTime::currentDateTimeUtc().addSecs(6 * 60 + 20); });
    sync->reportClockTo(till_sync::ServerClock::instance());
    ShopServerLink link{shop.tillAddress(), QStringLiteral("T2")};
    ASSERT_TRUE(store->save(link));
    sync->start(link.address);

    for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
        Localization::instance().setLocale(locale);
        open();
        const QString warning = trPlural("settings.shopServer.clockAhead", 6);
        EXPECT_TRUE(TestEnv::waitFor([&] { return section->problemText() == warning; }))
            << section->problemText().toStdString();
        window.reset();
    }
    Localization::instance().setLocale(QStringLiteral("en"));

    auto settings =
        std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(db.shared()), nullptr, nullptr);
    auto counter = std::make_unique<pos::PosScreen>(std::make_shared<ProductLocalDatasource>(db.shared()),
                                                    std::make_shared<PosDatasource>(db.shared()), settings);
    counter->resize(1200, 800);
    counter->show();
    EXPECT_TRUE(TestEnv::waitFor([&] { return counter->clockWarning()->isVisible(); }));

    sync->stop();
    sync->setClock({});
    sync->start(link.address);
    open();
    EXPECT_TRUE(TestEnv::waitFor([&] {
        const auto offset = sync->status().clockOffsetSeconds;
        return offset && *offset > -60 && *offset < 60;
    }));
    EXPECT_TRUE(TestEnv::waitFor([&] { return !counter->clockWarning()->isVisible(); }));
    EXPECT_TRUE(TestEnv::waitFor([&] { return section->problemText().isEmpty(); }));
    counter.reset();
    till_sync::ServerClock::instance().setOffset(std::nullopt);
}

// The card while a joining till has received half of the shop, in both themes and languages.
TEST_F(ShopServerSectionTest, CatchUpScreenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    seedShop();
    holdAfter(30);
    ShopServerLink link{shop.tillAddress(), QStringLiteral("T2")};
    ASSERT_TRUE(store->save(link));
    sync->start(link.address);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return sync->status().received == 30; }));
    for (const bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            open();
            TestEnv::waitForAnimations(window.get());
            EXPECT_TRUE(section->progressShown());
            EXPECT_TRUE(Screenshots::save(window.get(), out, QStringLiteral("shop_server_catch_up"), dark, locale));
            window.reset();
        }
    }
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
            "(2, '00000000-0000-7000-8000-000000000002', 'till-b', 'sale.upsert', '{}', "
            "'2026-12-17T10:01:00+00:00')");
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
