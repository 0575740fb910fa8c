#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <cstddef>

class BoxStore;

// The administrator password in the box "admin_auth", as an Argon2id hash in the standard
// "$argon2id$..." text that carries its own salt and costs. A store written by earlier
// builds (a salted SHA-256 hash beside its salt) still verifies and is rewritten in the
// new form at its first successful check. Neither the password nor anything derived from
// it is ever logged. Hashing runs off the UI thread.
class AdminPasswordLocalSource {
public:
    AdminPasswordLocalSource();  // on the application's box store
    explicit AdminPasswordLocalSource(BoxStore& store);

    // Whether a hash is stored. Throws when the box cannot be opened or is damaged.
    QCoro::Task<bool> hasPasswordSet();
    // True when the password matches the stored hash; false while the hash is missing, or
    // an old hash lacks its salt. A match with an old hash, or with costs other than the
    // current ones, rewrites the hash (a failed rewrite is logged and still answers true).
    // Logs and rethrows box errors (a damaged box included).
    QCoro::Task<bool> verify(QString password);
    // Stores a new hash (and the pending-sync flag) in one write. Logs and rethrows
    // errors; a failed write leaves the previous password in place.
    QCoro::Task<> setPassword(QString password);

    // The costs of new hashes: libsodium's interactive Argon2id limits (2 passes over
    // 64 MiB).
    static unsigned long long opsLimit();
    static std::size_t memLimit();
    // Tests only: cheaper costs so that they stay fast; 0 and 0 restore the real ones.
    static void setCostsForTesting(unsigned long long opsLimit, std::size_t memLimit);

    // A new "$argon2id$..." hash of the password at the current costs. Throws when the
    // hash cannot be made (out of memory).
    static QString hashPassword(const QString& password);
    static bool matches(const QString& password, const QString& storedHash);
    // The hash of earlier builds: lower-case hex SHA-256 of UTF-8(password followed by the
    // salt text), the password exactly as typed.
    static QString legacyHash(const QString& password, const QString& salt);

private:
    BoxStore& store_;
};
