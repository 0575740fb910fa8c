/*
 * Checks that typed search text is cleaned, shortened and escaped so that LIKE wildcards in it
 * match literally.
 */
#include "core/utils/like_pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(LikePattern, EscapesWildcardsDropsNulAndCuts) {
    EXPECT_EQ(LikePattern::escape(QStringLiteral("50%_a\\b")), QStringLiteral("50\\%\\_a\\\\b"));
    EXPECT_EQ(LikePattern::contains(QStringLiteral("_")), QStringLiteral("%\\_%"));
    QString withNul = QStringLiteral("ab");
    // Inserted at run time between the two letters, so text after the NUL must survive.
    withNul.insert(1, QChar(u'\0'));
    EXPECT_EQ(LikePattern::searchText(withNul), QStringLiteral("ab"));
    EXPECT_EQ(LikePattern::searchText(QString(150, QLatin1Char('x'))).size(), LikePattern::kMaxSearchLength);
    // A character outside the basic plane at the cut is dropped whole, never halved.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 99 units plus a surrogate pair make 101, and 99 remain.
    const QString cut = LikePattern::searchText(QString(99, QLatin1Char('x')) + face);
    EXPECT_EQ(cut, QString(99, QLatin1Char('x')));
}

}  // namespace
