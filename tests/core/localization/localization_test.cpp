#include "core/localization/localization.h"
#include "core/localization/locale_texts.h"

#include <QGuiApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
QString translations(const char* locale) {
    return QStringLiteral(AMBREL_SOURCE_DIR "/assets/translations/") + QLatin1String(locale) + QStringLiteral(".json");
}
}  // namespace

// The same keys, but for the plural forms only one of the languages has (Arabic's "zero",
// "two", "few" and "many").
TEST(Localization, BothFilesHoldTheSameKeys) {
    const auto en = Localization::loadFile(translations("en"));
    const auto ar = Localization::loadFile(translations("ar"));
    ASSERT_FALSE(en.isEmpty());
    const auto ownPluralForm = [](const QHash<QString, QString>& strings, const QString& key, const char* locale) {
        const QString group = key.section(QLatin1Char('.'), 0, -2);
        return strings.contains(group + QStringLiteral(".one")) && strings.contains(group + QStringLiteral(".other")) &&
               PluralRules::categories(QLatin1String(locale)).contains(key.section(QLatin1Char('.'), -1));
    };
    QStringList onlyEn, onlyAr;
    for (auto it = en.begin(); it != en.end(); ++it)
        if (!ar.contains(it.key()) && !ownPluralForm(en, it.key(), "en")) onlyEn << it.key();
    for (auto it = ar.begin(); it != ar.end(); ++it)
        if (!en.contains(it.key()) && !ownPluralForm(ar, it.key(), "ar")) onlyAr << it.key();
    EXPECT_TRUE(onlyEn.isEmpty()) << "missing in ar.json: " << onlyEn.join(", ").toStdString();
    EXPECT_TRUE(onlyAr.isEmpty()) << "missing in en.json: " << onlyAr.join(", ").toStdString();
}

TEST(Localization, StartLocaleFallsBack) {
    const std::vector<std::tuple<std::optional<QString>, QString, QString>> cases{
        {QStringLiteral("ar"), QStringLiteral("en_US"), QStringLiteral("ar")},
        {std::nullopt, QStringLiteral("ar_EG"), QStringLiteral("ar")},
        {std::nullopt, QStringLiteral("de_DE"), QStringLiteral("en")},
        {QStringLiteral("fr"), QStringLiteral("ar_SA"), QStringLiteral("ar")},
        {QStringLiteral("fr"), QStringLiteral("C"), QStringLiteral("en")},
    };
    for (const auto& [saved, system, expected] : cases)
        EXPECT_EQ(Localization::resolveStartLocale(saved, system), expected) << system.toStdString();
}

TEST(Localization, ArabicTurnsTheLayoutRightToLeftAndPlaceholdersFill) {
    Localization& l10n = Localization::instance();
    l10n.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QLabel label;
    EXPECT_EQ(label.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(trKey("common.ok"), QStringLiteral("موافق"));

    l10n.setLocale(QStringLiteral("xx"));  // unsupported: English
    EXPECT_EQ(l10n.locale(), QStringLiteral("en"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(
        trKey("app.startupFailed", {{QStringLiteral("error"), 42}, {QStringLiteral("path"), QStringLiteral("/x")}}),
        QStringLiteral("Ambrel could not start:\n42\n\nDetails are in /x"));
    EXPECT_EQ(trKey("no.such.key"), QStringLiteral("no.such.key"));
}

// An export translates on a worker while the window's thread may change the language.
TEST(Localization, TextsReadOnAWorkerWhileTheLanguageChangesAreWhole) {
    Localization& l10n = Localization::instance();
    const QString before = l10n.locale();
    const QStringList whole{QStringLiteral("OK"), QStringLiteral("موافق")};
    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0;
    std::atomic<int> broken = 0;
    std::thread reader([&] {
        while (!stop) {
            if (!whole.contains(trKey("common.ok")) || !l10n.hasKey(QStringLiteral("common.ok"))) ++broken;
            ++reads;
        }
    });
    while (reads == 0) std::this_thread::yield();
    for (int i = 0; i < 40; ++i) l10n.loadWithoutSaving(i % 2 ? QStringLiteral("en") : QStringLiteral("ar"));
    const int seen = reads;
    while (reads < seen + 1) std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(broken, 0);
    l10n.loadWithoutSaving(before);
}
