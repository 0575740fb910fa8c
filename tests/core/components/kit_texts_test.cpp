/*
 * Compares the English and Arabic translation files with each other and with the keys the kit
 * looks up. The files are read directly, so a key absent from one of them shows as absent. The
 * first loop checks the kit's own keys, and the later ones hold the two files to the same set
 * apart from plural forms.
 */
#include "core/format/status_type.h"
#include "core/localization/localization.h"

#include <QDir>

#include <algorithm>

#include <gtest/gtest.h>

// Every text the kit looks up is in both languages, and the Arabic one is written in Arabic.
TEST(KitTexts, EveryKeyTheKitUsesIsTranslated) {
    const QString dir = Localization::instance().translationsDir();
    const auto en = Localization::loadFile(QDir(dir).filePath(QStringLiteral("en.json")));
    const auto ar = Localization::loadFile(QDir(dir).filePath(QStringLiteral("ar.json")));
    // This list is kept by hand, so a new kit text is checked for Arabic letters only once its key
    // is added here.
    QStringList keys = {QStringLiteral("common.add"),    QStringLiteral("common.allLabel"),
                        QStringLiteral("common.cancel"), QStringLiteral("common.clear"),
                        QStringLiteral("common.delete"), QStringLiteral("common.deleteConfirmMessage"),
                        QStringLiteral("common.edit"),   QStringLiteral("common.searchHint")};
    for (StatusType type : {StatusType::inStock, StatusType::lowStock, StatusType::outOfStock, StatusType::active,
                            StatusType::inactive, StatusType::pending, StatusType::completed, StatusType::cancelled})
        keys << StatusTypeLabel::key(type);
    for (const QString& key : keys) {
        ASSERT_TRUE(en.contains(key)) << key.toStdString();
        ASSERT_TRUE(ar.contains(key)) << key.toStdString();
        const QString arabic = ar.value(key);
        // One Arabic letter is enough, because a text may also hold Latin placeholders such as
        // {name}.
        const bool hasArabicLetters =
            std::any_of(arabic.begin(), arabic.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
        EXPECT_TRUE(hasArabicLetters) << key.toStdString();
    }
    // placeholders survive translation
    EXPECT_TRUE(ar.value(QStringLiteral("common.deleteConfirmMessage")).contains(QStringLiteral("{name}")));
    EXPECT_TRUE(ar.value(QStringLiteral("common.allLabel")).contains(QStringLiteral("{label}")));
    for (auto it = en.constBegin(); it != en.constEnd(); ++it)
        EXPECT_TRUE(ar.contains(it.key())) << it.key().toStdString();
    // Arabic has four plural forms more than English for each counted text.
    qsizetype pluralTexts = 0;
    // ".other" has six characters, so chopped(6) leaves the base key. A key counts as a plural
    // text only if its ".one" exists too.
    for (auto it = en.constBegin(); it != en.constEnd(); ++it)
        if (it.key().endsWith(QStringLiteral(".other")) && en.contains(it.key().chopped(6) + QStringLiteral(".one")))
            ++pluralTexts;
    // With 100 English keys, 3 of them counted texts, Arabic must have 100 + 4 * 3 = 112. As the
    // English keys are all present, a surplus Arabic key breaks the sum.
    EXPECT_EQ(en.size() + 4 * pluralTexts, ar.size());
}
