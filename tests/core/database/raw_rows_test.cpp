/*
 * Checks a strict reader of SQLite rows on in-memory databases. The first test reads a single row
 * that holds a value of each SQLite type and tries both the reads that must throw and those that
 * must succeed. The second walks a small table to its end and then provokes failures while the
 * reader is made and while it steps.
 */
#include "core/database/raw_rows.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// Each value is read as the one kind it must be: no conversion, another kind throws with
// the rows' name, and NULL is only an absent text.
TEST(RawRows, ReadsEachValueAsTheOneKindItMustBe) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // These positions follow the list of names given to the reader, not the SELECT, where the
    // integer comes first. Reading by SELECT position would give 42 for Text.
    enum { Text, Digits, Integer, Real, Nothing, Blob };
    RawRows rows(db, "SELECT 42 AS integer, 'شاي é' AS text, '7' AS digits, 2.5 AS real, NULL AS absent, x'00' AS blob",
                 {"text", "digits", "integer", "real", "absent", "blob"}, "test row");
    ASSERT_TRUE(rows.next());

    const char* const text = "test row: a text column holds another type";
    const char* const number = "test row: a number column holds another type";
    const char* const integer = "test row: an integer column holds another type";
    struct Wrong {
        const char* what;
        std::function<void()> read;
        const char* message;
    };
    const Wrong wrong[] = {
        {"an integer as a text", [&] { (void)rows.text(Integer); }, text},
        {"NULL as a text that must be there", [&] { (void)rows.utf8(Nothing); }, text},
        {"a blob as an optional text", [&] { (void)rows.optionalText(Blob); }, text},
        {"a real as a text or NULL", [&] { (void)rows.isText(Real); }, text},
        {"a text as a number", [&] { (void)rows.number(Text); }, number},
        {"digits as a number", [&] { (void)rows.number(Digits); }, number},
        {"NULL as a number", [&] { (void)rows.number(Nothing); }, number},
        {"a real as an integer", [&] { (void)rows.integer(Real); }, integer},
        {"digits as an integer", [&] { (void)rows.integer(Digits); }, integer},
    };
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.what);
        try {
            w.read();
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            // The message is compared too, because SQLite::Exception is also a std::runtime_error
            // and would otherwise pass for the expected refusal.
            EXPECT_STREQ(e.what(), w.message);
        }
    }

    EXPECT_EQ(rows.utf8(Text), std::string("شاي é"));
    EXPECT_EQ(rows.text(Text), QString::fromUtf8("شاي é"));
    EXPECT_EQ(rows.optionalText(Digits), std::optional<QString>(QStringLiteral("7")));
    EXPECT_TRUE(rows.isText(Text));
    EXPECT_FALSE(rows.isText(Nothing));
    EXPECT_TRUE(rows.isNull(Nothing));
    EXPECT_FALSE(rows.isNull(Blob));
    EXPECT_EQ(rows.optionalText(Nothing), std::nullopt);
    EXPECT_EQ(rows.integer(Integer), 42);
    // An integer is accepted as a number, though a real such as 2.5 is refused as an integer.
    EXPECT_EQ(rows.number(Integer), 42.0);
    EXPECT_EQ(rows.number(Real), 2.5);
    EXPECT_FALSE(rows.next());
}

// Every row in order, its columns found by name; a column the statement lacks, a statement
// that does not prepare and a read that fails partway each throw.
TEST(RawRows, ReadsEveryRowAndThrowsOnWhatGoesWrong) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'one'), (2, NULL), (3, 'three')");
    {
        // The names are given in the reverse of the table's order, so index 0 is b and index 1 is
        // a.
        RawRows rows(db, "SELECT * FROM t ORDER BY a", {"b", "a"}, "t row");
        std::string read;
        while (rows.next())
            read += std::to_string(rows.integer(1)) + "=" +
                    rows.optionalText(0).value_or(QStringLiteral("-")).toStdString() + " ";
        EXPECT_EQ(read, "1=one 2=- 3=three ");
        // Asking again past the end stays false, and neither starts over nor throws.
        EXPECT_FALSE(rows.next());
    }
    try {
        RawRows rows(db, "SELECT a FROM t", {"a", "c"}, "t row");
        ADD_FAILURE() << "made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "t row: no column c");
    }
    EXPECT_THROW(RawRows(db, "SELECT a FROM missing", {"a"}, "t row"), SQLite::Exception);

    // The second row is the smallest 64-bit integer, whose abs() overflows and makes SQLite report
    // an error at that step, after the first row was read normally. It is written as a subtraction
    // because the literal 9223372036854775808 does not fit an integer and would be taken as a
    // real.
    RawRows failing(db, "SELECT abs(v) AS v FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775807 - 1)", {"v"},
                    "v row");
    ASSERT_TRUE(failing.next());
    EXPECT_EQ(failing.integer(0), 1);
    EXPECT_THROW(failing.next(), SQLite::Exception);
}
