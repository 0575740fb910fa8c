#include "core/localization/localization.h"

#include "core/storage/app_paths_service.h"
#include "core/storage/preference_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>

#include <nlohmann/json.hpp>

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
    const QString start =
        resolveStartLocale(PreferenceStore::instance().getString(kLocaleKey), QLocale::system().name());
    locale_.clear();
    setLocale(start);
}

void Localization::setLocale(const QString& code) {
    const QString next = supportedLocales().contains(code) ? code : fallbackLocale();
    strings_ = loadFile(QDir(translationsDir()).filePath(next + QStringLiteral(".json")));
    const bool changed = next != locale_;
    locale_ = next;
    PreferenceStore::instance().setString(kLocaleKey, next);
    QLocale::setDefault(QLocale(next == QLatin1String("ar") ? QLocale::Arabic : QLocale::English));
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    if (changed) Q_EMIT localeChanged(next);
}

void Localization::loadWithoutSaving(const QString& code) {
    locale_ = supportedLocales().contains(code) ? code : fallbackLocale();
    strings_ = loadFile(QDir(translationsDir()).filePath(locale_ + QStringLiteral(".json")));
}

QString Localization::translate(const QString& key, const QVariantMap& args) const {
    auto it = strings_.constFind(key);
    QString text = it == strings_.constEnd() ? key : *it;
    for (auto arg = args.constBegin(); arg != args.constEnd(); ++arg)
        text.replace(QLatin1Char('{') + arg.key() + QLatin1Char('}'), arg.value().toString());
    return text;
}

QString trKey(const QString& key, const QVariantMap& args) {
    return Localization::instance().translate(key, args);
}
