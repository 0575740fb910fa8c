#include "features/update/data/models/update_version_model.h"

#include <stdexcept>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

[[noreturn]] void refuse(const char* key, const char* kind) {
    throw std::runtime_error(std::string("app_versions row: \"") + key + "\" is not " + kind);
}

std::optional<QString> optionalText(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) refuse(key, "a text");
    return QString::fromStdString(it->get<std::string>());
}

void checkFlag(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it != row.end() && !it->is_null() && !it->is_boolean()) refuse(key, "yes/no");
}

}  // namespace

UpdateVersionModel UpdateVersionModel::fromMap(const Json& row) {
    if (!row.is_object()) throw std::runtime_error("app_versions row: not an object");
    optionalText(row, "platform");
    checkFlag(row, "force_update");
    checkFlag(row, "is_active");
    UpdateVersionModel model;
    model.latestVersion = optionalText(row, "latest_version").value_or(QString());
    model.minimumVersion = optionalText(row, "minimum_version").value_or(QString());
    model.downloadUrl = optionalText(row, "download_url");
    model.releaseNotes = optionalText(row, "release_notes");
    return model;
}
