#pragma once

#include "features/shop_server/data/server/pg_connection.h"

#include <QString>

#include <optional>
#include <string>

namespace shop_server {

// The shop server this till joined, the code the shop chose for it and the secret the server
// gave it when it registered.
struct ShopServerLink {
    ServerAddress address;
    QString tillCode;
    QString tillSecret = {};
    // SHA-256 of the server's certificate the person confirmed at join, pinned in the file
    // address.trustedCertificates names; empty when the shop's CA file is trusted instead.
    QString fingerprint = {};

    bool operator==(const ShopServerLink&) const = default;
};

// Keeps the link in a file of its own beside the shop's data, readable by its owner alone:
// it holds the server password and the till's secret, so it never travels in preferences,
// backups or logs. The till's secret is kept once more in a file beside it that outlives a
// leave, so that a till joining again presents the credential the server knows it by.
class ShopServerLinkStore {
public:
    static constexpr const char* kFileName = "shop-server.json";
    static constexpr const char* kSecretFileName = "shop-server-secret.json";

    explicit ShopServerLinkStore(QString path) : path_(std::move(path)) {}
    QString path() const { return path_; }

    // Nothing when the till has not joined or the file cannot be read.
    std::optional<ShopServerLink> load() const;
    // Written whole or not at all; answers whether it was. A certificate pinned before that
    // the link no longer names is removed.
    bool save(const ShopServerLink& link) const;
    // Forgets the link and its pinned certificate; the till's secret stays kept.
    bool forget() const;
    // Keeps a server's certificate (PEM) in a file of its own beside the link, owner-only, for
    // a link to pin; answers the file's path (where no file is when it could not be written).
    QString keepCertificate(const std::string& pem, const QString& fingerprint) const;

    // The secret of the till's last registration, empty when it never registered.
    QString keptSecret() const;
    bool keepSecret(const QString& secret) const;

private:
    void removeCertificatesBut(const QString& kept) const;

    QString path_;
};

// A till code the shop may choose: one to eight letters or digits ("T1", "BAR2").
bool isValidTillCode(const QString& code);

}  // namespace shop_server
