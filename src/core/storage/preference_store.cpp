#include "core/storage/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

PreferenceStore::PreferenceStore(QString filePath) : path_(std::move(filePath)) { reload(); }

QString PreferenceStore::defaultPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("Ambrel/preferences.json"));
}

PreferenceStore& PreferenceStore::instance() {
    static PreferenceStore store(defaultPath());
    return store;
}

void PreferenceStore::reload() {
    values_ = nlohmann::ordered_json::object();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    auto parsed = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    // A damaged file is treated as empty rather than stopping the application.
    if (parsed.is_object()) values_ = std::move(parsed);
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    auto it = values_.find(key.toStdString());
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    auto it = values_.find(key.toStdString());
    if (it == values_.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

bool PreferenceStore::contains(const QString& key) const { return values_.contains(key.toStdString()); }

bool PreferenceStore::setString(const QString& key, const QString& value) {
    values_[key.toStdString()] = value.toStdString();
    return save();
}

bool PreferenceStore::setBool(const QString& key, bool value) {
    values_[key.toStdString()] = value;
    return save();
}

bool PreferenceStore::remove(const QString& key) {
    values_.erase(key.toStdString());
    return save();
}

void PreferenceStore::clear() {
    values_ = nlohmann::ordered_json::object();
    QFile::remove(path_);
}

bool PreferenceStore::save() const {
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(dir)) return false;
    // The folder's listing is the user's business too; one an earlier build made 0755 narrows.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFile::permissions(dir) & kOthers)
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = values_.dump(2);
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}
