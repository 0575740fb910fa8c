#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>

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

}  // namespace
