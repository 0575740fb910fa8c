#include "core/utils/search_fold.h"
#include "core/database/search_fold_function.h"
#include "support/search_fold_cases.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

struct Folding {
    QString text;
    QString folded;
};

const Folding kFoldings[] = {
    {QStringLiteral("أإآٱا"), QStringLiteral("ااااا")},
    {QStringLiteral("مدرسة"), QStringLiteral("مدرسه")},
    {QStringLiteral("على"), QStringLiteral("علي")},
    {QStringLiteral("سؤال"), QStringLiteral("سوال")},
    {QStringLiteral("قارئ"), QStringLiteral("قاري")},
    {QStringLiteral("مَدْرَسَةٌ"), QStringLiteral("مدرسه")},
    {QStringLiteral("رحمٰن"), QStringLiteral("رحمن")},
    {QStringLiteral("جـمـيـل"), QStringLiteral("جميل")},
    {QStringLiteral("٠١٢٣٤٥٦٧٨٩"), QStringLiteral("0123456789")},
    {QStringLiteral("۰۱۲۳۴۵۶۷۸۹"), QStringLiteral("0123456789")},
    {QStringLiteral("Tea BAG 12"), QStringLiteral("tea bag 12")},
    {QStringLiteral("ÄPFEL"), QStringLiteral("äpfel")},
    {QStringLiteral("%_\\"), QStringLiteral("%_\\")},
    // The definite article goes from words of four letters or more, on each word.
    {QStringLiteral("الحليب"), QStringLiteral("حليب")},
    {QStringLiteral("حليب الماعز"), QStringLiteral("حليب ماعز")},
    {QStringLiteral("زيت (الزيتون)"), QStringLiteral("زيت (زيتون)")},
    {QStringLiteral("ٱلمدينة"), QStringLiteral("مدينه")},
    {QStringLiteral("الة"), QStringLiteral("اله")},
    {QStringLiteral("الا"), QStringLiteral("الا")},
    {QStringLiteral("ال"), QStringLiteral("ال")},
    {QStringLiteral("والحليب"), QStringLiteral("والحليب")},
    {QStringLiteral("الالوان"), QStringLiteral("وان")},
    {QStringLiteral("ALBUM الحليب"), QStringLiteral("album حليب")},
    {QString(), QString()},
};

TEST(SearchFold, FoldsEachFormToOne) {
    for (const Folding& f : kFoldings) {
        EXPECT_EQ(SearchFold::fold(f.text), f.folded) << f.text.toStdString();
        // A search folded once and folded again by the SQL function still meets its names.
        EXPECT_EQ(SearchFold::fold(f.folded), f.folded) << f.text.toStdString();
    }
}

// The database keeps and compares texts through the SQL function: it folds as the program does.
TEST(SearchFold, TheSqlFunctionFoldsAlike) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    SearchFoldFunction::install(db);
    SQLite::Statement query(db, (QStringLiteral("SELECT ") + SearchFold::sql(QStringLiteral("?"))).toStdString());
    for (const Folding& f : kFoldings) {
        query.reset();
        query.bind(1, f.text.toStdString());
        ASSERT_TRUE(query.executeStep());
        EXPECT_EQ(QString::fromStdString(query.getColumn(0).getString()), f.folded) << f.text.toStdString();
        EXPECT_FALSE(query.getColumn(0).isNull());
    }
    query.reset();
    query.bind(1);
    ASSERT_TRUE(query.executeStep());
    EXPECT_TRUE(query.getColumn(0).isNull());
}

TEST(SearchFold, EachSearchFindsItsNameAlone) {
    for (const auto& c : SearchFoldCases::cases()) {
        for (const auto& other : SearchFoldCases::cases())
            EXPECT_EQ(SearchFold::fold(other.name).contains(SearchFold::fold(c.search)), &other == &c)
                << c.what << " against " << other.what;
        EXPECT_FALSE(SearchFold::fold(c.name).contains(SearchFold::fold(SearchFoldCases::nowhere()))) << c.what;
    }
}

}  // namespace
