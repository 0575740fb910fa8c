#include "core/sync/till_write.h"
#include "core/sync/event_id.h"
#include "core/sync/events_written.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <nlohmann/json.hpp>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One write of a category through the till: its number of the series asked, its event.
std::string writeOne(TestDatabase& db, till_sync::Series series, const std::string& name, bool fail = false) {
    return TestEnv::wait(db.service().run([series, name, fail](SQLite::Database& c) {
        SQLite::Transaction transaction(c);
        till_sync::TillWrite till(c);
        const std::string number = till.number(series);
        SQLite::Statement insert(c, "INSERT INTO categories (name) VALUES (?)");
        insert.bind(1, name);
        insert.exec();
        till.append("category", "upsert", name, nlohmann::ordered_json{{"name", name}});
        if (fail) throw std::runtime_error("the write fails before its commit");
        till.commit(transaction);
        return number;
    }));
}

}  // namespace

TEST(TillWrite, EachSeriesCountsOnFromOneWithTheTillsCode) {
    TestDatabase db;
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "a"), "T1-000001");
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "b"), "T1-000002");
    EXPECT_EQ(writeOne(db, till_sync::Series::Receipt, "c"), "T1-000001");
    db.exec("UPDATE till SET till_code = 'T2'");
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "d"), "T2-000003");
    EXPECT_EQ(till_sync::TillWrite::format("T9", 1234567), "T9-1234567");
    EXPECT_EQ(db.scalar("SELECT next_sale_number || ' ' || next_receipt_number || ' ' || next_refund_number || ' ' || "
                        "next_event_seq FROM till"),
              "4 2 1 5");
    EXPECT_EQ(db.scalar("SELECT group_concat(till_seq || ':' || kind || ':' || json_extract(payload, '$.uid'), ' ') "
                        "FROM (SELECT * FROM outbox_events ORDER BY till_seq)"),
              "1:category.upsert:a 2:category.upsert:b 3:category.upsert:c 4:category.upsert:d");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM outbox_events WHERE server_seq IS NULL AND till_id = "
                        "(SELECT till_id FROM till)"),
              "4");
}

// A bench times a write without its event: with events off the write and its number stay,
// no event is appended, and the next event after them on again follows the last one.
TEST(TillWrite, EventsLeftOutForABenchAppendNothingUntilOnAgain) {
    TestDatabase db;
    ASSERT_TRUE(till_sync::eventsWritten());
    writeOne(db, till_sync::Series::Sale, "a");
    till_sync::setEventsWritten(false);
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "b"), "T1-000002");
    till_sync::setEventsWritten(true);
    writeOne(db, till_sync::Series::Sale, "c");
    EXPECT_EQ(db.scalar("SELECT group_concat(name, ' ') FROM categories"), "a b c");
    EXPECT_EQ(db.scalar("SELECT group_concat(till_seq || ':' || json_extract(payload, '$.uid'), ' ') FROM "
                        "(SELECT * FROM outbox_events ORDER BY till_seq)"),
              "1:a 2:c");
}

TEST(TillWrite, AFailedWriteLeavesNeitherRowNorEventNorNumber) {
    TestDatabase db;
    writeOne(db, till_sync::Series::Sale, "kept");
    EXPECT_THROW(writeOne(db, till_sync::Series::Sale, "lost", true), std::runtime_error);
    EXPECT_EQ(db.scalar("SELECT group_concat(name) FROM categories"), "kept");
    EXPECT_EQ(db.count("outbox_events"), 1);
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "next"), "T1-000002");
}

TEST(TillWrite, EventsCarryTimeOrderedIdsTheLocalTimeWithItsOffsetAndTheStockTheyMoved) {
    TestDatabase db;
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'c'); INSERT INTO units (id, name, symbol) VALUES (1, 'u', "
            "'u'); INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, current_stock) "
            "VALUES ('p', 'P', 1, 1, 1, 2, 5), ('q', 'Q', 1, 1, 1, 2, 0)");
    TestEnv::wait(db.service().run([](SQLite::Database& c) {
        SQLite::Transaction transaction(c);
        till_sync::TillWrite till(c);
        c.exec("UPDATE products SET current_stock = current_stock - 1.5 WHERE id = 'p'");
        c.exec("UPDATE products SET current_stock = current_stock + 4 WHERE id = 'q'");
        c.exec("UPDATE products SET current_stock = current_stock - 0.5 WHERE id = 'p'");
        till.append("sale", "upsert", "s1", nlohmann::ordered_json::object());
        // A second event moves only what changed after the first.
        c.exec("UPDATE products SET current_stock = current_stock + 1 WHERE id = 'q'");
        till.append("adjustment", "upsert", "a1", nlohmann::ordered_json::object());
        till.append("category", "upsert", "c1", nlohmann::ordered_json::object());
        till.commit(transaction);
    }));
    EXPECT_EQ(db.scalar("SELECT group_concat(json_extract(payload, '$.movements'), ' ') FROM "
                        "(SELECT payload FROM outbox_events ORDER BY till_seq)"),
              R"([{"product":"p","delta":"-2"},{"product":"q","delta":"4"}] [{"product":"q","delta":"1"}] [])");
    const std::string ids = db.scalar("SELECT group_concat(event_id, ' ') FROM (SELECT * FROM outbox_events ORDER BY "
                                      "till_seq)");
    const QStringList list = QString::fromStdString(ids).split(QLatin1Char(' '));
    ASSERT_EQ(list.size(), 3);
    const QRegularExpression v7(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (const QString& id : list) EXPECT_TRUE(v7.match(id).hasMatch()) << id.toStdString();
    EXPECT_LT(list[0], list[1]);
    EXPECT_LT(list[1], list[2]);
    const QRegularExpression local(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d|Z)$)"));
    const std::string time = db.scalar("SELECT local_time FROM outbox_events LIMIT 1");
    EXPECT_TRUE(local.match(QString::fromStdString(time)).hasMatch()) << time;

    // Many ids made at once stay in the order made.
    std::vector<std::string> made;
    for (int i = 0; i < 5000; ++i) made.push_back(till_sync::newEventId());
    for (size_t i = 1; i < made.size(); ++i) ASSERT_LT(made[i - 1], made[i]);
}

// The counters also live beside the file, readable by its owner alone, so an older copy of
// the file put back gives no number a second time.
TEST(TillWrite, ARestoredOlderFileContinuesPastEveryNumberGiven) {
    TestDatabase db;
    writeOne(db, till_sync::Series::Sale, "a");
    TestEnv::wait(db.service().close());
    const QString older = db.folder() + QStringLiteral("/older.db");
    ASSERT_TRUE(QFile::copy(db.path(), older));
    TestEnv::wait(db.service().reopen());
    writeOne(db, till_sync::Series::Sale, "b");
    writeOne(db, till_sync::Series::Sale, "c");

    const QString counters = QString::fromStdString(till_sync::TillWrite::nextNumbersPath(db.path().toStdString()));
    ASSERT_TRUE(QFile::exists(counters));
    EXPECT_EQ(
        QFile::permissions(counters) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFile::Permissions());

    TestEnv::wait(db.service().close());
    ASSERT_TRUE(QFile::remove(db.path()));
    ASSERT_TRUE(QFile::copy(older, db.path()));
    TestEnv::wait(db.service().reopen());
    EXPECT_EQ(db.scalar("SELECT next_sale_number FROM till"), "2");  // the file alone would give 2 again
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "d"), "T1-000004");
    EXPECT_EQ(db.scalar("SELECT group_concat(till_seq) FROM outbox_events"), "1,4");

    // Another till's counters beside the file are not this till's.
    QFile file(counters);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"till_id":"someone-else","event":900,"sale":900})");
    file.close();
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "e"), "T1-000005");
}

// A counters' file as installations already hold it is read as it is, and written on in the
// same form: the next number of each series and the till it counts for; a series the file
// does not name yet (purchase orders) goes on from the database's count.
TEST(TillWrite, NextNumbersKeptBesideTheFileByEarlierVersionsCountOn) {
    TestDatabase db;
    const std::string till = db.scalar("SELECT till_id FROM till");
    const QString counters = QString::fromStdString(till_sync::TillWrite::nextNumbersPath(db.path().toStdString()));
    {
        QFile file(counters);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(
            R"({"adjustment":3,"event":12,"receipt":2,"refund":5,"sale":9,"till_id":")" + till + R"("})"));
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    EXPECT_EQ(writeOne(db, till_sync::Series::Sale, "a"), "T1-000009");
    EXPECT_EQ(writeOne(db, till_sync::Series::Refund, "b"), "T1-000005");
    EXPECT_EQ(db.scalar("SELECT group_concat(till_seq) FROM outbox_events"), "12,13");
    QFile file(counters);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              R"({"adjustment":3,"event":14,"purchase_order":1,"receipt":2,"refund":6,"sale":10,"till_id":")" + till +
                  R"("})");
}
