#include "core/admin_auth/admin_password_local_source.h"

#include "core/logger/debug_logger.h"
#include "core/storage/box.h"
#include "core/storage/box_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const QString kBox = QStringLiteral("admin_auth");
const QString kHashKey = QStringLiteral("password_hash");
const QString kSaltKey = QStringLiteral("password_salt");
const QString kPendingSyncKey = QStringLiteral("pending_sync");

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

}  // namespace

AdminPasswordLocalSource::AdminPasswordLocalSource() : AdminPasswordLocalSource(BoxStore::instance()) {}

AdminPasswordLocalSource::AdminPasswordLocalSource(BoxStore& store) : store_(store) {}

QString AdminPasswordLocalSource::hashPassword(const QString& password, const QString& salt) {
    return QString::fromLatin1(
        QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString AdminPasswordLocalSource::newSalt() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return QString::fromLatin1(bytes.toBase64());
}

QCoro::Task<bool> AdminPasswordLocalSource::hasPasswordSet() {
    const std::shared_ptr<Box> box = co_await store_.openBox(kBox);
    requireReadable(*box);
    co_return box->containsKey(kHashKey);
}

QCoro::Task<bool> AdminPasswordLocalSource::verify(QString password) {
    try {
        const std::shared_ptr<Box> box = co_await store_.openBox(kBox);
        requireReadable(*box);
        const std::optional<QString> hash = textEntry(*box, kHashKey);
        const std::optional<QString> salt = textEntry(*box, kSaltKey);
        if (!hash || !salt) co_return false;
        co_return hashPassword(password, *salt) == *hash;
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminPasswordLocalSource.verify failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

QCoro::Task<> AdminPasswordLocalSource::setPassword(QString password) {
    try {
        const QString salt = newSalt();
        const QString hash = hashPassword(password, salt);
        const std::shared_ptr<Box> box = co_await store_.openBox(kBox);
        // "admin_auth" uses the frame layout of the profiles box with text keys: each
        // entry is one frame of [uint32 frame length][1][key length byte][ASCII key]
        // [value][uint32 CRC-32], the value being a text ([4][uint32 byte length][UTF-8])
        // or a flag ([3][0 or 1]). All three frames go to disk in one atomic write.
        std::vector<std::pair<BoxKey, BoxValue>> entries;
        entries.emplace_back(kHashKey, hash);
        entries.emplace_back(kSaltKey, salt);
        entries.emplace_back(kPendingSyncKey, true);
        co_await box->putAll(std::move(entries));
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminPasswordLocalSource.setPassword failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
}
