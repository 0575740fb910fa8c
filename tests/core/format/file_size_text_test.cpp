#include "core/format/file_size_text.h"

#include "core/localization/localization.h"

#include <gtest/gtest.h>

// Each size in the unit that keeps its number readable: a file of a few hundred kilobytes
// never reads "0.0 MB".
TEST(FileSizeText, PicksTheUnitThatKeepsTheNumberReadable) {
    Localization::instance().setLocale(QStringLiteral("en"));
    const struct {
        qint64 bytes;
        const char* shown;
    } cases[] = {
        {0, "0 KB"},
        {1, "1 KB"},
        {430 * 1024, "430 KB"},
        {1024 * 1024 - 1, "1.0 MB"},
        {1572864, "1.5 MB"},
        {qint64(1023) * 1024 * 1024, "1023.0 MB"},
        {qint64(5) * 1024 * 1024 * 1024 + qint64(512) * 1024 * 1024, "5.50 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileSizeText(c.bytes), QString::fromLatin1(c.shown)) << c.bytes;

    Localization::instance().setLocale(QStringLiteral("ar"));
    EXPECT_EQ(fileSizeText(430 * 1024), trKey("common.fileSize.kb", {{"size", QStringLiteral("430")}}));
    EXPECT_NE(fileSizeText(430 * 1024), QStringLiteral("430 KB"));
    Localization::instance().setLocale(QStringLiteral("en"));
}
