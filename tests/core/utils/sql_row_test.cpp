#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>
#include <vector>

namespace {

// A row read in place answers every name as the row's map does, row after row, and the
// strict readers read it the same way.
TEST(SqlRowColumns, AnswersEachNameAsTheRowsMapDoes) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    SQLite::Statement query(db, "SELECT 7 AS i, 2.5 AS r, 'شاي 1' AS t, x'00ff' AS b, NULL AS n, 1 AS dup, 2 AS dup "
                                "UNION ALL SELECT -1, 0.0, '', x'', 'now text', 3, 4");
    const SqlRow::Columns columns(query);
    int rows = 0;
    while (query.executeStep()) {
        ++rows;
        const QVariantMap map = SqlRow::toMap(query);
        for (const char* name : {"i", "r", "t", "b", "n", "dup", "missing"}) {
            SCOPED_TRACE(name);
            const QVariant inPlace = columns.value(QString::fromLatin1(name));
            const QVariant fromMap = map.value(QString::fromLatin1(name));
            EXPECT_EQ(inPlace, fromMap);
            EXPECT_EQ(inPlace.typeId(), fromMap.typeId());
            EXPECT_EQ(inPlace.isValid(), fromMap.isValid());
        }
        EXPECT_EQ(StrictRow::optionalNumber(columns, QStringLiteral("r")),
                  StrictRow::optionalNumber(map, QStringLiteral("r")));
        EXPECT_THROW(StrictRow::requiredText(columns, QStringLiteral("i")), std::runtime_error);
        EXPECT_THROW(StrictRow::requiredText(columns, QStringLiteral("missing")), std::runtime_error);
    }
    EXPECT_EQ(rows, 2);
}

// A column found once reads, row after row, what the strict readers read of its name (the
// last of two alike), and throws where they throw, naming the column.
TEST(SqlRowColumns, ColumnsFoundOnceReadAsTheirNamesDo) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    SQLite::Statement query(db, "SELECT 7 AS i, 2.5 AS r, 'شاي 1' AS t, x'00ff' AS b, NULL AS n, 1 AS dup, "
                                "2 AS dup, '2024-03-05 14:07:09' AS \"وقت\" UNION ALL "
                                "SELECT -1, 0.0, '', x'', 'now text', 3, 4.5, '2024-03-05T14:07:09.250'");
    const SqlRow::Columns row(query);
    const auto names = {"i", "r", "t", "b", "n", "dup", "وقت", "missing"};
    std::vector<QString> keys;
    for (const char* name : names) keys.push_back(QString::fromUtf8(name));
    const std::vector<SqlRow::Column> columns = row.columns(keys);
    EXPECT_EQ(columns[5].index, 6);
    EXPECT_EQ(columns[7].index, -1);
    // What a reader answers, or that it threw and why.
    const auto outcome = [](const auto& read) -> QString {
        try {
            const auto value = read();
            if (!value) return QStringLiteral("none");
            return QVariant(*value).toString();
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
    };
    int rows = 0;
    while (query.executeStep()) {
        ++rows;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            SCOPED_TRACE(keys[i].toStdString());
            EXPECT_EQ(row.value(columns[i]), row.value(keys[i]));
            EXPECT_EQ(outcome([&] { return row.optionalText(columns[i]); }),
                      outcome([&] { return StrictRow::optionalText(row, keys[i]); }));
            EXPECT_EQ(outcome([&] { return row.optionalNumber(columns[i]); }),
                      outcome([&] { return StrictRow::optionalNumber(row, keys[i]); }));
        }
        EXPECT_EQ(StrictRow::requiredTime(row, columns[6]), StrictRow::requiredTime(row, keys[6]));
        EXPECT_THROW(StrictRow::requiredText(row, columns[0]), std::runtime_error);
        EXPECT_THROW(StrictRow::requiredNumber(row, columns[7]), std::runtime_error);
    }
    EXPECT_EQ(rows, 2);
}

}  // namespace
