#include "features/shop_server/data/services/shop_server_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace shop_server {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Written whole or not at all, owner-only before the first byte is written.
bool writeOwnerOnly(const QString& path, const std::string& text) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(kOwnerOnly);
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}

const QString kCertificatePrefix = QStringLiteral("shop-server-certificate-");

QString secretPath(const QString& linkPath) {
    return QFileInfo(linkPath).absoluteDir().filePath(QLatin1String(ShopServerLinkStore::kSecretFileName));
}

}  // namespace

std::optional<ShopServerLink> ShopServerLinkStore::load() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    try {
        const auto json = nlohmann::json::parse(file.readAll().toStdString());
        ShopServerLink link;
        link.address.host = QString::fromStdString(json.at("host").get<std::string>());
        link.address.port = json.at("port").get<int>();
        link.address.database = QString::fromStdString(json.at("database").get<std::string>());
        link.address.user = QString::fromStdString(json.at("user").get<std::string>());
        link.address.password = QString::fromStdString(json.at("password").get<std::string>());
        link.address.requireTls = json.at("require_tls").get<bool>();
        link.tillCode = QString::fromStdString(json.at("till_code").get<std::string>());
        // A link kept before tills registered has none.
        link.tillSecret = QString::fromStdString(json.value("till_secret", std::string()));
        // A link kept before certificates were checked has none.
        link.address.trustedCertificates = QString::fromStdString(json.value("tls_certificates", std::string()));
        link.address.verifyHostName = json.value("tls_verify_host_name", false);
        link.fingerprint = QString::fromStdString(json.value("tls_fingerprint", std::string()));
        return link;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ShopServerLinkStore::save(const ShopServerLink& link) const {
    const nlohmann::ordered_json json{{"host", link.address.host.toStdString()},
                                      {"port", link.address.port},
                                      {"database", link.address.database.toStdString()},
                                      {"user", link.address.user.toStdString()},
                                      {"password", link.address.password.toStdString()},
                                      {"require_tls", link.address.requireTls},
                                      {"till_code", link.tillCode.toStdString()},
                                      {"till_secret", link.tillSecret.toStdString()},
                                      {"tls_certificates", link.address.trustedCertificates.toStdString()},
                                      {"tls_verify_host_name", link.address.verifyHostName},
                                      {"tls_fingerprint", link.fingerprint.toStdString()}};
    if (!writeOwnerOnly(path_, json.dump(2))) return false;
    removeCertificatesBut(link.address.trustedCertificates);
    return true;
}

bool ShopServerLinkStore::forget() const {
    removeCertificatesBut({});
    return !QFile::exists(path_) || QFile::remove(path_);
}

QString ShopServerLinkStore::keepCertificate(const std::string& pem, const QString& fingerprint) const {
    // Named by the fingerprint, so the certificate a running sync trusts is never replaced
    // by one whose join has not succeeded yet.
    QString name = fingerprint;
    name.remove(QLatin1Char(':'));
    const QString path =
        QFileInfo(path_).absoluteDir().filePath(kCertificatePrefix + name.left(16).toLower() + QStringLiteral(".pem"));
    writeOwnerOnly(path, pem);
    return path;
}

void ShopServerLinkStore::removeCertificatesBut(const QString& kept) const {
    const QDir folder = QFileInfo(path_).absoluteDir();
    for (const QString& name : folder.entryList({kCertificatePrefix + QStringLiteral("*.pem")}, QDir::Files)) {
        const QString path = folder.filePath(name);
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(kept).absoluteFilePath()) QFile::remove(path);
    }
}

QString ShopServerLinkStore::keptSecret() const {
    QFile file(secretPath(path_));
    if (!file.open(QIODevice::ReadOnly)) return {};
    try {
        const auto json = nlohmann::json::parse(file.readAll().toStdString());
        return QString::fromStdString(json.at("till_secret").get<std::string>());
    } catch (const std::exception&) {
        return {};
    }
}

bool ShopServerLinkStore::keepSecret(const QString& secret) const {
    return writeOwnerOnly(secretPath(path_), nlohmann::ordered_json{{"till_secret", secret.toStdString()}}.dump(2));
}

bool isValidTillCode(const QString& code) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return pattern.match(code).hasMatch();
}

}  // namespace shop_server
