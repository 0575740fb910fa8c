#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Strings and booleans by key in one JSON file, "preferences.json", in the per-user
// configuration folder; owner-only, written atomically on every change.
class PreferenceStore {
public:
    explicit PreferenceStore(QString filePath);

    // The application's store (reads the file on first use).
    static PreferenceStore& instance();
    static QString defaultPath();

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    bool contains(const QString& key) const;

    // Each answers whether the file was written.
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool remove(const QString& key);

    // Forgets everything (tests).
    void clear();
    // Re-reads the file (tests that write it by hand).
    void reload();

    QString filePath() const { return path_; }

private:
    bool save() const;

    QString path_;
    nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
};
