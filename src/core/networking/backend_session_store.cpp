#include "core/networking/backend_session_store.h"

#include "core/storage/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace {
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}  // namespace

BackendSessionStore::BackendSessionStore(QString filePath) : path_(std::move(filePath)) { load(); }

QString BackendSessionStore::defaultPath() {
    return QFileInfo(PreferenceStore::defaultPath()).dir().filePath(QStringLiteral("session.json"));
}

void BackendSessionStore::load() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    // An older copy may have been left readable by others; tighten it before reading.
    if (file.permissions() & kGroupOrOthers) file.setPermissions(kOwnerOnly);
    const auto json = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object()) return;
    try {
        auto session = json.find("session");
        if (session != json.end() && session->is_object()) session_ = BackendSession::fromJson(*session);
    } catch (const std::exception&) {
        session_.reset();
    }
    auto verifier = json.find("code_verifier");
    if (verifier != json.end() && verifier->is_string()) {
        PendingVerifier pending;
        pending.verifier = QString::fromStdString(verifier->get<std::string>());
        auto kind = json.find("code_verifier_type");
        pending.passwordRecovery =
            kind != json.end() && kind->is_string() && kind->get<std::string>() == "PASSWORD_RECOVERY";
        if (!pending.verifier.isEmpty()) verifier_ = std::move(pending);
    }
}

bool BackendSessionStore::setSession(std::optional<BackendSession> session) {
    session_ = std::move(session);
    return save();
}

bool BackendSessionStore::setCodeVerifier(std::optional<PendingVerifier> verifier) {
    verifier_ = std::move(verifier);
    return save();
}

bool BackendSessionStore::clear() {
    session_.reset();
    verifier_.reset();
    return save();
}

bool BackendSessionStore::setKeepSession(bool keep) {
    if (keep == keep_) return true;
    keep_ = keep;
    return save();
}

bool BackendSessionStore::save() const {
    const bool writeSession = session_ && keep_;
    if (!writeSession && !verifier_) return !QFile::exists(path_) || QFile::remove(path_);
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["session"] = writeSession ? session_->toJson() : nlohmann::ordered_json(nullptr);
    json["code_verifier"] =
        verifier_ ? nlohmann::ordered_json(verifier_->verifier.toStdString()) : nlohmann::ordered_json(nullptr);
    json["code_verifier_type"] = verifier_ && verifier_->passwordRecovery ? nlohmann::ordered_json("PASSWORD_RECOVERY")
                                                                          : nlohmann::ordered_json(nullptr);
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(kOwnerOnly);
    const std::string text = json.dump();
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}
