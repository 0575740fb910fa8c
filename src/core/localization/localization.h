#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Dotted translation keys from assets/translations/<locale>.json with {name} placeholders.
// A key missing from the current file is shown as the key itself; English is not consulted.
class Localization : public QObject {
    Q_OBJECT
public:
    static Localization& instance();

    static QStringList supportedLocales() { return {QStringLiteral("en"), QStringLiteral("ar")}; }
    static QString fallbackLocale() { return QStringLiteral("en"); }

    // The saved locale; otherwise the system locale's language when supported; otherwise en.
    void init();
    // Loads the file, saves the choice, mirrors the layout for right-to-left languages.
    void setLocale(const QString& code);
    // Loads the file for this process alone: nothing saved, the layout left as it is
    // (texts of a run that shows no window).
    void loadWithoutSaving(const QString& code);
    QString locale() const { return locale_; }
    bool isRightToLeft() const { return locale_ == QLatin1String("ar"); }

    QString translate(const QString& key, const QVariantMap& args = {}) const;
    bool hasKey(const QString& key) const { return strings_.contains(key); }

    // Where the JSON files are; in the assets folder unless a test says otherwise.
    void setTranslationsDir(const QString& dir) { dir_ = dir; }
    QString translationsDir() const;

    // Every dotted key of one file (used to check both files hold the same keys).
    static QHash<QString, QString> loadFile(const QString& path);

    static QString resolveStartLocale(const std::optional<QString>& saved, const QString& systemName);

Q_SIGNALS:
    void localeChanged(const QString& code);

private:
    QString locale_ = fallbackLocale();
    QString dir_;
    QHash<QString, QString> strings_;
};

QString trKey(const QString& key, const QVariantMap& args = {});
inline QString trKey(const char* key, const QVariantMap& args = {}) {
    return trKey(QString::fromLatin1(key), args);
}
