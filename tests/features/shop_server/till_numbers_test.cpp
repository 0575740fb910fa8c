#include "shop_fixture.h"

#include "core/database/database_service.h"
#include "core/sync/till_write.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/shop_server/data/services/till_join.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace shop_fixture;
using shop_server::SyncEngine;

namespace {

QString nextNumbersOf(Till& till) {
    return QString::fromStdString(till_sync::TillWrite::nextNumbersPath(till.path().toStdString()));
}

// What a write answered: empty when it was written, else its failure's text.
std::string refusalOf(const std::function<void()>& write) {
    try {
        write();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

void writeOn(Till& till, std::function<void(SQLite::Database&)> work) {
    TestEnv::wait(till.service().run(std::move(work)));
}

}  // namespace

// A till's file restored from a copy made after its first sale, on a computer without the
// counters' copy beside it, offline: it sells nothing and writes no event, since a number it gave
// could be one its lost newer file gave already. Once the sync read its numbers from the shop
// server, its next sale takes a number past every one that till used.
TEST(TillNumbers, ARestoredTillWithoutItsCountersSellsOnlyAfterTheServerCheckedItsNumbers) {
    Shop shop;
    Till a("till-a", "T1");
    SyncEngine engine(a.runner(), a.applier());
    a.move("tea", "-1");
    engine.syncOnce(*shop.connect());
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    a.backupTo(backup);
    a.move("tea", "-1");
    a.move("cake", "-2");
    a.move("tea", "4");
    engine.syncOnce(*shop.connect());
    ASSERT_EQ(a.text("SELECT max(number) FROM sales"), "T1-000003");

    a.restoreFrom(backup);
    ASSERT_TRUE(QFile::remove(nextNumbersOf(a)));
    shop.server.stop(true);
    const struct {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"a sale", [&a] { a.move("tea", "-1"); }},
        {"a stock receipt", [&a] { a.move("cake", "5"); }},
        {"a product renamed (an event, no document number)", [&a] { a.rename("tea", "Green tea"); }},
    };
    for (const auto& w : writes) EXPECT_EQ(refusalOf(w.write), till_sync::kNumbersUnchecked) << w.what;
    EXPECT_THROW(engine.syncOnce(*shop.connect()), shop_server::ServerError);
    EXPECT_EQ(refusalOf(writes[0].write), till_sync::kNumbersUnchecked) << "still offline";
    EXPECT_EQ(a.scalar("SELECT count(*) FROM sales"), 1);
    EXPECT_EQ(a.scalar("SELECT count(*) FROM outbox_events"), 1);
    EXPECT_EQ(a.text("SELECT name FROM products WHERE id = 'tea'"), "tea");

    shop.server.start();
    auto server = shop.connect();
    engine.syncOnce(*server);
    EXPECT_TRUE(QFile::exists(nextNumbersOf(a)));
    a.move("tea", "-1");
    EXPECT_EQ(a.text("SELECT number FROM sales ORDER BY number DESC LIMIT 1"), "T1-000004");
    EXPECT_EQ(a.scalar("SELECT max(till_seq) FROM outbox_events"), 5);
    syncEveryTill(shop, {&a});
    EXPECT_EQ(a.text("SELECT group_concat(number, ',') FROM (SELECT number FROM sales ORDER BY number)"),
              "T1-000001,T1-000002,T1-000003,T1-000004");
    expectConverged(shop, {&a}, 5);
}

// Without its counters' copy (or with another till's), a till that never took part in a shop
// numbers as before: nothing newer of it can exist. One that joined a shop, or joined once and
// left, or whose events the server confirmed, waits for the server.
TEST(TillNumbers, OnlyATillThatTookPartInAShopWaitsForTheServerWithoutItsCounters) {
    const struct {
        const char* what;
        std::function<void(SQLite::Database&)> past;
        bool refused;
    } cases[] = {
        {"never joined", [](SQLite::Database&) {}, false},
        {"joined", [](SQLite::Database& db) { shop_server::joinTill(db, QStringLiteral("T1"), "shop"); }, true},
        {"joined and left",
         [](SQLite::Database& db) {
             shop_server::joinTill(db, QStringLiteral("T1"), "shop");
             shop_server::leaveTill(db);
         },
         true},
        {"events the server confirmed",
         [](SQLite::Database& db) { db.exec("UPDATE outbox_events SET server_seq = 1"); }, true},
    };
    for (const auto& c : cases) {
        for (const bool anotherTills : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (anotherTills ? ", another till's copy beside it" : ", no copy"));
            Till a("till-a", "T1");
            a.move("tea", "-1");
            writeOn(a, c.past);
            ASSERT_TRUE(QFile::remove(nextNumbersOf(a)));
            if (anotherTills) {
                QFile other(nextNumbersOf(a));
                ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                other.write(R"({"till_id": "till-b", "event": 90, "sale": 90})");
            }
            EXPECT_EQ(refusalOf([&a] { a.move("tea", "-1"); }), c.refused ? till_sync::kNumbersUnchecked : "");
            EXPECT_EQ(a.scalar("SELECT count(*) FROM sales"), c.refused ? 1 : 2);
            EXPECT_EQ(a.text("SELECT max(number) FROM sales"), c.refused ? "T1-000001" : "T1-000002");
        }
    }

    // A fresh file is sure of its numbers.
    Till fresh("till-c", "T3", Till::Start::ownRows);
    writeOn(fresh, [](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        till_sync::TillWrite till(db);
        EXPECT_EQ(till.number(till_sync::Series::Sale), "T3-000001");
        till.commit(transaction);
    });
}

// Two tills of one shop make a product each with the automatic code: the codes carry the
// tills' codes, so they differ, and each till's next code follows its own.
TEST(TillNumbers, TwoJoinedTillsGiveDifferentAutomaticSkus) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    for (Till* till : {&a, &b}) {
        writeOn(*till, [till](SQLite::Database& db) {
            shop_server::joinTill(db, QString::fromStdString(till->code), "shop");
        });
    }
    syncEveryTill(shop, {&a, &b});  // as joining starts the sync
    const auto make = [](Till& till, const QString& name) {
        auto products = std::make_shared<ProductLocalDatasource>(till.shared());
        SaveProductWithCharacteristicsUseCase save(
            products, std::make_shared<CharacteristicsRepositoryImpl>(
                          std::make_shared<CharacteristicsLocalDatasourceImpl>(till.shared())));
        const ProductModel product{.id = name,
                                   .categoryId = till.scalar("SELECT id FROM categories WHERE uid = 'shop-category'"),
                                   .unitId = till.scalar("SELECT id FROM units WHERE uid = 'shop-unit'"),
                                   .costPrice = 1,
                                   .sellingPrice = 2,
                                   .sku = QString(),
                                   .name = name};
        const auto outcome = TestEnv::wait(save.createProduct({}, {}, product));
        const auto* failed = std::get_if<SaveProductFailure>(&outcome);
        ASSERT_TRUE(std::holds_alternative<SaveProductSuccess>(outcome))
            << outcome.index() << " " << (failed ? failed->message.toStdString() : std::string());
    };
    make(a, QStringLiteral("lemonade"));
    make(b, QStringLiteral("coffee"));
    EXPECT_EQ(a.text("SELECT sku FROM products WHERE id = 'lemonade'"), "T1-p500");
    EXPECT_EQ(b.text("SELECT sku FROM products WHERE id = 'coffee'"), "T2-p500");
    syncEveryTill(shop, {&a, &b});
    EXPECT_EQ(a.text("SELECT sku FROM products WHERE id = 'coffee'"), "T2-p500");
    make(a, QStringLiteral("juice"));
    EXPECT_EQ(a.text("SELECT sku FROM products WHERE id = 'juice'"), "T1-p501");
    syncEveryTill(shop, {&a, &b});
    EXPECT_EQ(b.scalar("SELECT count(DISTINCT sku) FROM products"), 505);
    expectConverged(shop, {&a, &b});
}
