#include "core/admin_auth/admin_password_local_source.h"

#include "core/logger/debug_logger.h"
#include "core/storage/box.h"
#include "core/storage/box_store.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrentRun>

#include <sodium.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const QString kBox = QStringLiteral("admin_auth");
const QString kHashKey = QStringLiteral("password_hash");
const QString kSaltKey = QStringLiteral("password_salt");
const QString kPendingSyncKey = QStringLiteral("pending_sync");
const QString kArgonPrefix = QStringLiteral("$argon2id$");

std::atomic<unsigned long long> testOpsLimit{0};
std::atomic<std::size_t> testMemLimit{0};

void requireSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("The password hashing library could not start.");
}

std::optional<QString> textEntry(const Box& box, const QString& key) {
    const std::optional<BoxValue> value = box.get(key);
    if (!value || std::holds_alternative<std::monostate>(*value)) return std::nullopt;
    if (const auto* text = std::get_if<QString>(&*value)) return *text;
    throw std::runtime_error("The entry \"" + key.toStdString() + "\" of the box \"admin_auth\" is not a text.");
}

// A box with frames that could not be read may have lost the hash, or kept an older one:
// it must neither read as "no password set" (anyone could choose one) nor let an earlier
// password in.
void requireReadable(const Box& box) {
    if (box.isDamaged()) throw std::runtime_error("The box \"admin_auth\" is damaged and cannot be read.");
}

bool needsRehash(const QString& storedHash) {
    const QByteArray hash = storedHash.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), AdminPasswordLocalSource::opsLimit(),
                                          AdminPasswordLocalSource::memLimit()) != 0;
}

struct Check {
    bool matches = false;
    bool rehash = false;
};

}  // namespace

AdminPasswordLocalSource::AdminPasswordLocalSource() : AdminPasswordLocalSource(BoxStore::instance()) {}

AdminPasswordLocalSource::AdminPasswordLocalSource(BoxStore& store) : store_(store) {}

unsigned long long AdminPasswordLocalSource::opsLimit() {
    const unsigned long long test = testOpsLimit.load();
    return test ? test : crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

std::size_t AdminPasswordLocalSource::memLimit() {
    const std::size_t test = testMemLimit.load();
    return test ? test : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

void AdminPasswordLocalSource::setCostsForTesting(unsigned long long opsLimit, std::size_t memLimit) {
    testOpsLimit = opsLimit;
    testMemLimit = memLimit;
}

QString AdminPasswordLocalSource::hashPassword(const QString& password) {
    requireSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), opsLimit(),
                          memLimit()) != 0)
        throw std::runtime_error("The password could not be hashed.");
    return QString::fromLatin1(out);
}

bool AdminPasswordLocalSource::matches(const QString& password, const QString& storedHash) {
    requireSodium();
    const QByteArray bytes = password.toUtf8();
    const QByteArray hash = storedHash.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

QString AdminPasswordLocalSource::legacyHash(const QString& password, const QString& salt) {
    return QString::fromLatin1(
        QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<bool> AdminPasswordLocalSource::hasPasswordSet() {
    const std::shared_ptr<Box> box = co_await store_.openBox(kBox);
    requireReadable(*box);
    co_return box->containsKey(kHashKey);
}

QCoro::Task<bool> AdminPasswordLocalSource::verify(QString password) {
    std::shared_ptr<Box> box;
    Check check;
    try {
        box = co_await store_.openBox(kBox);
        requireReadable(*box);
        const std::optional<QString> hash = textEntry(*box, kHashKey);
        if (!hash) co_return false;
        if (hash->startsWith(kArgonPrefix)) {
            auto checking = QtConcurrent::run([password, stored = *hash] {
                return Check{matches(password, stored), needsRehash(stored)};
            });
            check = co_await checking;
        } else {
            const std::optional<QString> salt = textEntry(*box, kSaltKey);
            if (!salt) co_return false;
            check = Check{legacyHash(password, *salt) == *hash, true};
        }
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminPasswordLocalSource.verify failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
    if (!check.matches || !check.rehash) co_return check.matches;
    try {
        auto hashing = QtConcurrent::run([password] { return hashPassword(password); });
        const QString upgraded = co_await hashing;
        std::vector<std::pair<BoxKey, BoxValue>> entries;
        entries.emplace_back(kHashKey, upgraded);
        entries.emplace_back(kSaltKey, std::monostate{});  // the salt is part of the hash now
        co_await box->putAll(std::move(entries));
    } catch (const std::exception& e) {
        // The password was right; the old hash stays and is upgraded at a later check.
        DebugLogger::log(QStringLiteral("AdminPasswordLocalSource.verify could not upgrade the stored hash: ") +
                         QString::fromUtf8(e.what()));
    }
    co_return true;
}

QCoro::Task<> AdminPasswordLocalSource::setPassword(QString password) {
    try {
        auto hashing = QtConcurrent::run([password] { return hashPassword(password); });
        const QString hash = co_await hashing;
        const std::shared_ptr<Box> box = co_await store_.openBox(kBox);
        // "admin_auth" uses the frame layout of the profiles box with text keys: each
        // entry is one frame of [uint32 frame length][1][key length byte][ASCII key]
        // [value][uint32 CRC-32], the value being a text ([4][uint32 byte length][UTF-8]),
        // a flag ([3][0 or 1]) or null ([0]). All three frames go to disk in one atomic
        // write; the salt entry of earlier builds is emptied, the hash carries its own.
        std::vector<std::pair<BoxKey, BoxValue>> entries;
        entries.emplace_back(kHashKey, hash);
        entries.emplace_back(kSaltKey, std::monostate{});
        entries.emplace_back(kPendingSyncKey, true);
        co_await box->putAll(std::move(entries));
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminPasswordLocalSource.setPassword failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
}
