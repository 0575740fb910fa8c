#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class BoxStore;

// The administrator password as a salted SHA-256 hash in the box "admin_auth". Neither
// the password nor anything derived from it is ever logged.
class AdminPasswordLocalSource {
public:
    AdminPasswordLocalSource();  // on the application's box store
    explicit AdminPasswordLocalSource(BoxStore& store);

    // Whether a hash is stored. Throws when the box cannot be opened or is damaged.
    QCoro::Task<bool> hasPasswordSet();
    // True when the hash of the password with the stored salt is the stored hash; false
    // while the hash or the salt is missing. Logs and rethrows box errors (a damaged box
    // included).
    QCoro::Task<bool> verify(QString password);
    // Stores a new salt and hash (and the pending-sync flag) in one write. Logs and
    // rethrows errors; a failed write leaves the previous password in place.
    QCoro::Task<> setPassword(QString password);

    // Lower-case hex SHA-256 of UTF-8(password followed by the salt text), the password
    // exactly as typed.
    static QString hashPassword(const QString& password, const QString& salt);
    // 16 bytes from the system's secure random source, standard Base64 (24 characters).
    static QString newSalt();

private:
    BoxStore& store_;
};
