#include "core/localization/localization.h"

#include "core/localization/locale_texts.h"
#include "core/storage/app_paths_service.h"
#include "core/storage/preference_store.h"
#include "core/utils/ui_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

const QString kLocaleKey = QStringLiteral("locale");

void flatten(const nlohmann::json& node, const QString& prefix, QHash<QString, QString>& out) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const QString key = prefix.isEmpty() ? QString::fromStdString(it.key())
                                             : prefix + QLatin1Char('.') + QString::fromStdString(it.key());
        if (it->is_object()) {
            flatten(*it, key, out);
        } else if (it->is_string()) {
            out.insert(key, QString::fromStdString(it->get<std::string>()));
        } else {
            out.insert(key, QString::fromStdString(it->dump()));
        }
    }
}

// Qt's own texts (the file and print dialogs, standard buttons) in the display language,
// from the translations Qt installs beside itself.
void loadQtTranslations(const QString& locale, const QLocale& qlocale) {
    static std::unique_ptr<QTranslator> installed;
    if (!QCoreApplication::instance()) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (locale == Localization::fallbackLocale()) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(qlocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}

}  // namespace

Localization& Localization::instance() {
    static Localization localization;
    return localization;
}

QString Localization::translationsDir() const {
    if (!dir_.isEmpty()) return dir_;
    return AppPathsService::assetsFolder() + QStringLiteral("/translations");
}

QHash<QString, QString> Localization::loadFile(const QString& path) {
    QHash<QString, QString> strings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return strings;
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (json.is_object()) flatten(json, QString(), strings);
    return strings;
}

QString Localization::resolveStartLocale(const std::optional<QString>& saved, const QString& systemName) {
    const QStringList supported = supportedLocales();
    if (saved && supported.contains(*saved)) return *saved;
    const QString language = systemName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (supported.contains(language)) return language;
    return fallbackLocale();
}

void Localization::init() {
    AMBREL_ASSERT_UI_THREAD("Localization::init");
    const QString start =
        resolveStartLocale(PreferenceStore::instance().getString(kLocaleKey), QLocale::system().name());
    {
        QWriteLocker write(&lock_);
        locale_.clear();
    }
    setLocale(start);
}

void Localization::setLocale(const QString& code) {
    AMBREL_ASSERT_UI_THREAD("Localization::setLocale");
    const QString next = supportedLocales().contains(code) ? code : fallbackLocale();
    const bool changed = use(next, loadFile(QDir(translationsDir()).filePath(next + QStringLiteral(".json"))));
    PreferenceStore::instance().setString(kLocaleKey, next);
    QLocale::setDefault(displayLocale());
    if (changed) loadQtTranslations(next, displayLocale());
    // Through the property, since this library does not link Qt Gui.
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->inherits("QGuiApplication"))
        app->setProperty("layoutDirection", QVariant::fromValue(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight));
    if (changed) Q_EMIT localeChanged(next);
}

void Localization::loadWithoutSaving(const QString& code) {
    AMBREL_ASSERT_UI_THREAD("Localization::loadWithoutSaving");
    const QString next = supportedLocales().contains(code) ? code : fallbackLocale();
    use(next, loadFile(QDir(translationsDir()).filePath(next + QStringLiteral(".json"))));
}

bool Localization::use(const QString& code, QHash<QString, QString> strings) {
    QWriteLocker write(&lock_);
    strings_ = std::move(strings);
    const bool changed = code != locale_;
    locale_ = code;
    return changed;
}

QString Localization::locale() const {
    QReadLocker read(&lock_);
    return locale_;
}

bool Localization::hasKey(const QString& key) const {
    QReadLocker read(&lock_);
    return strings_.contains(key);
}

QString Localization::translate(const QString& key, const QVariantMap& args) const {
    QString text;
    {
        QReadLocker read(&lock_);
        const auto it = strings_.constFind(key);
        text = it == strings_.constEnd() ? key : *it;
    }
    for (auto arg = args.constBegin(); arg != args.constEnd(); ++arg)
        text.replace(QLatin1Char('{') + arg.key() + QLatin1Char('}'), arg.value().toString());
    return text;
}

QLocale displayLocale() {
    return Localization::instance().isRightToLeft() ? QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates)
                                                    : QLocale(QLocale::English, QLocale::UnitedStates);
}

namespace PluralRules {

QString category(const QString& locale, qint64 count) {
    const qint64 n = count < 0 ? -count : count;
    if (locale == QLatin1String("ar")) {
        const qint64 rest = n % 100;
        if (n == 0) return QStringLiteral("zero");
        if (n == 1) return QStringLiteral("one");
        if (n == 2) return QStringLiteral("two");
        if (rest >= 3 && rest <= 10) return QStringLiteral("few");
        if (rest >= 11) return QStringLiteral("many");
        return QStringLiteral("other");
    }
    return n == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QStringList categories(const QString& locale) {
    if (locale == QLatin1String("ar"))
        return {QStringLiteral("zero"), QStringLiteral("one"),  QStringLiteral("two"),
                QStringLiteral("few"),  QStringLiteral("many"), QStringLiteral("other")};
    return {QStringLiteral("one"), QStringLiteral("other")};
}

}  // namespace PluralRules

QString trPlural(const QString& key, qint64 count, QVariantMap args) {
    const Localization& l10n = Localization::instance();
    args.insert(QStringLiteral("count"), displayLocale().toString(count));
    const QString exact = key + QLatin1Char('.') + PluralRules::category(l10n.locale(), count);
    return l10n.translate(l10n.hasKey(exact) ? exact : key + QStringLiteral(".other"), args);
}

QString trKey(const QString& key, const QVariantMap& args) { return Localization::instance().translate(key, args); }
