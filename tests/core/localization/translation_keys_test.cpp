#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

// Walks the sources for every translation key they name and checks both languages hold it.
namespace {

QHash<QString, QString> translationFile(const char* locale) {
    return Localization::loadFile(QStringLiteral(AMBREL_SOURCE_DIR "/assets/translations/") + QLatin1String(locale) +
                                  QStringLiteral(".json"));
}

struct SourceKeys {
    QSet<QString> keys;     // looked up as they stand
    QSet<QString> plurals;  // looked up with a plural category appended
};

// Every dotted literal whose first part names a section of the translation files, and every
// literal handed to a lookup whatever it looks like.
SourceKeys keysInSources(const QSet<QString>& sections) {
    static const QRegularExpression dotted(QStringLiteral(R"re("([a-z][A-Za-z0-9_]*(?:\.[A-Za-z0-9_]+)+)")re"));
    static const QRegularExpression lookup(QStringLiteral(R"re(\btrKey\(\s*(?:QStringLiteral\()?"([^"]*)")re"));
    static const QRegularExpression plural(QStringLiteral(R"re(\btrPlural\(\s*(?:QStringLiteral\()?"([^"]*)")re"));
    SourceKeys found;
    QDirIterator it(QStringLiteral(AMBREL_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        QSet<QString> pluralHere;
        for (auto m = plural.globalMatch(text); m.hasNext();) pluralHere.insert(m.next().captured(1));
        found.plurals.unite(pluralHere);
        for (auto m = lookup.globalMatch(text); m.hasNext();) {
            const QString key = m.next().captured(1);
            if (!key.endsWith(QLatin1Char('.'))) found.keys.insert(key);  // a prefix: its set is listed below
        }
        for (auto m = dotted.globalMatch(text); m.hasNext();) {
            const QString key = m.next().captured(1);
            if (sections.contains(key.section(QLatin1Char('.'), 0, 0)) && !pluralHere.contains(key))
                found.keys.insert(key);
        }
    }
    return found;
}

// Keys put together at run time from a fixed set of stored values.
QStringList composedKeys() {
    QStringList keys;
    for (const char* value :
         {"daily", "weekly", "monthly", "keepLast5", "keepLast10", "keepLast30", "keepLast100", "unlimited"})
        keys << QStringLiteral("settings.backup.") + QLatin1String(value);
    for (const char* type : {"text", "number", "date", "boolean", "selection", "multiSelection"})
        keys << QStringLiteral("documents.characteristics.types.") + QLatin1String(type);
    return keys;
}

}  // namespace

TEST(TranslationKeys, EveryKeyTheCodeUsesExistsInBothLanguages) {
    const auto en = translationFile("en");
    const auto ar = translationFile("ar");
    ASSERT_FALSE(en.isEmpty());
    QSet<QString> sections;
    for (auto it = en.constBegin(); it != en.constEnd(); ++it)
        sections.insert(it.key().section(QLatin1Char('.'), 0, 0));

    SourceKeys used = keysInSources(sections);
    ASSERT_GT(used.keys.size(), 500);  // the walk found the sources
    for (const QString& key : composedKeys()) used.keys.insert(key);

    QStringList missing;
    for (const QString& key : std::as_const(used.keys)) {
        if (!en.contains(key)) missing << key + QStringLiteral(" (en)");
        if (!ar.contains(key)) missing << key + QStringLiteral(" (ar)");
    }
    for (const QString& key : std::as_const(used.plurals)) {
        for (const auto& [locale, strings] :
             {std::pair{QStringLiteral("en"), &en}, std::pair{QStringLiteral("ar"), &ar}})
            for (const QString& category : PluralRules::categories(locale))
                if (!strings->contains(key + QLatin1Char('.') + category))
                    missing << key + QLatin1Char('.') + category + QStringLiteral(" (") + locale + QLatin1Char(')');
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// A text with plural forms has every form its language needs, and each names the number
// where the language writes it.
TEST(TranslationKeys, PluralTextsHaveEveryFormOfTheirLanguage) {
    const QStringList categories = PluralRules::categories(QStringLiteral("ar"));
    for (const char* locale : {"en", "ar"}) {
        const auto strings = translationFile(locale);
        const QStringList needed = PluralRules::categories(QLatin1String(locale));
        QSet<QString> pluralKeys;
        for (auto it = strings.constBegin(); it != strings.constEnd(); ++it)
            if (it.key().endsWith(QStringLiteral(".other")) &&
                strings.contains(it.key().chopped(6) + QStringLiteral(".one")))
                pluralKeys.insert(it.key().chopped(6));
        for (const QString& key : std::as_const(pluralKeys))
            for (const QString& category : needed) {
                const QString full = key + QLatin1Char('.') + category;
                ASSERT_TRUE(strings.contains(full)) << locale << ": " << full.toStdString();
                if (category == QLatin1String("other") || category == QLatin1String("few") ||
                    category == QLatin1String("many")) {
                    EXPECT_TRUE(strings.value(full).contains(QStringLiteral("{count}")))
                        << locale << ": " << full.toStdString();
                }
            }
    }
    EXPECT_EQ(categories.size(), 6);
    EXPECT_GE(translationFile("en").size(), 1000);
}

TEST(TranslationKeys, PluralCategoriesFollowEachLanguage) {
    const std::vector<std::tuple<const char*, qint64, const char*>> cases{
        {"en", 0, "other"},  {"en", 1, "one"},      {"en", 2, "other"},   {"en", 11, "other"},  {"en", 101, "other"},
        {"ar", 0, "zero"},   {"ar", 1, "one"},      {"ar", 2, "two"},     {"ar", 3, "few"},     {"ar", 10, "few"},
        {"ar", 11, "many"},  {"ar", 99, "many"},    {"ar", 100, "other"}, {"ar", 102, "other"}, {"ar", 103, "few"},
        {"ar", 111, "many"}, {"ar", 1000, "other"},
    };
    for (const auto& [locale, n, expected] : cases)
        EXPECT_EQ(PluralRules::category(QLatin1String(locale), n), QLatin1String(expected)) << locale << " " << n;
}

TEST(TranslationKeys, PluralLookupPicksTheFormAndFillsTheCount) {
    Localization& l10n = Localization::instance();
    l10n.setLocale(QStringLiteral("en"));
    EXPECT_EQ(trPlural("suppliers.pageSubtitle", 1), QStringLiteral("1 supplier in your directory"));
    EXPECT_EQ(trPlural("suppliers.pageSubtitle", 1200), QStringLiteral("1,200 suppliers in your directory"));
    l10n.setLocale(QStringLiteral("ar"));
    // Arabic counts with Latin digits like every other number on its screens.
    EXPECT_EQ(trPlural("dashboard.summary.ordersValue", 2), trKey("dashboard.summary.ordersValue.two"));
    EXPECT_TRUE(trPlural("dashboard.summary.ordersValue", 5).contains(QStringLiteral("5")));
    EXPECT_EQ(displayLocale().toString(1234.5, 'f', 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(QLocale().toString(7), QStringLiteral("7"));
    // Units of a stock change: never "2 وحدة".
    const QVariantMap plus{{QStringLiteral("sign"), QStringLiteral("+")}};
    EXPECT_EQ(trPlural("stockAdjustments.unitsCount", 1, plus), QString::fromUtf8("+1 وحدة"));
    EXPECT_EQ(trPlural("stockAdjustments.unitsCount", 2, plus), QString::fromUtf8("+2 وحدتان"));
    EXPECT_EQ(trPlural("stockAdjustments.unitsCount", 3, plus), QString::fromUtf8("+3 وحدات"));
    EXPECT_EQ(trPlural("stockAdjustments.unitsCount", 25, plus), QString::fromUtf8("+25 وحدةً"));
    l10n.setLocale(QStringLiteral("en"));
    EXPECT_EQ(trPlural("stockAdjustments.unitsCount", 1, plus), QStringLiteral("+1 unit"));
}

// Qt's own dialogs (file, print, standard buttons) speak the display language too.
TEST(TranslationKeys, QtsOwnTextsFollowTheDisplayLanguage) {
    Localization& l10n = Localization::instance();
    l10n.setLocale(QStringLiteral("ar"));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_NE(cancel, QStringLiteral("Cancel"));
    EXPECT_TRUE(std::any_of(cancel.begin(), cancel.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; }));
    l10n.setLocale(QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
