#pragma once

#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Dotted translation keys from assets/translations/<locale>.json with {name} placeholders.
// A key missing from the current file is shown as the key itself; English is not consulted.
// The texts may be read from any thread (exports write translated files off the window's
// thread) while the window's thread changes the language.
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
    QString locale() const;
    bool isRightToLeft() const { return locale() == QLatin1String("ar"); }

    QString translate(const QString& key, const QVariantMap& args = {}) const;
    bool hasKey(const QString& key) const;

    // Where the JSON files are; in the assets folder unless a test says otherwise.
    void setTranslationsDir(const QString& dir) { dir_ = dir; }
    QString translationsDir() const;

    // Every dotted key of one file (used to check both files hold the same keys).
    static QHash<QString, QString> loadFile(const QString& path);

    static QString resolveStartLocale(const std::optional<QString>& saved, const QString& systemName);

Q_SIGNALS:
    void localeChanged(const QString& code);

private:
    // Puts a language's texts in place; answers whether the language changed.
    bool use(const QString& code, QHash<QString, QString> strings);

    mutable QReadWriteLock lock_;  // over locale_ and strings_
    QString locale_ = fallbackLocale();
    QString dir_;
    QHash<QString, QString> strings_;
};

QString trKey(const QString& key, const QVariantMap& args = {});
inline QString trKey(const char* key, const QVariantMap& args = {}) { return trKey(QString::fromLatin1(key), args); }
