#include "core/storage/storage_service.h"

#include "core/storage/app_paths_service.h"
#include "core/storage/box.h"
#include "core/storage/box_store.h"
#include "core/storage/user_adapter.h"
#include "core/utils/background.h"
#include "core/utils/file_stamp.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString kUsersBox = QStringLiteral("usersBox");
constexpr const char* kNotReady = "StorageService.init() must be called before use.";

// The last dot of the file name and what follows; none for a name without a dot or one
// that only starts with a dot.
QString extensionOf(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : fileName.mid(dot);
}

QString fileStem(const QString& name) {
    QString stem = name;
    for (QChar& c : stem) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!keep) c = QLatin1Char('_');
    }
    return stem;
}

}  // namespace

StorageService::StorageService() : StorageService(BoxStore::instance()) {}

StorageService::StorageService(BoxStore& store) : store_(store) {}

StorageService::~StorageService() = default;

QCoro::Task<> StorageService::init(AppPathsService& paths) {
    pathsService_ = &paths;
    const QString folder = co_await getPersonalDirectory();
    store_.setHome(folder);
    if (!store_.isAdapterRegistered(UserAdapter::kTypeId)) store_.registerAdapter(std::make_shared<UserAdapter>());
    usersBox_ = co_await store_.openBox(kUsersBox);
}

QCoro::Task<QString> StorageService::getPersonalDirectory() {
    // A const copy: QCoro 0.8 would move out of a member given to co_return.
    if (!profilesDir_.isEmpty()) {
        const QString kept = profilesDir_;
        co_return kept;
    }
    if (!pathsService_) throw std::logic_error(kNotReady);
    const QString folder = pathsService_->profilesDir();
    if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot create folder " + folder.toStdString());
    profilesDir_ = folder;
    co_return folder;
}

QCoro::Task<ApiResult<User>> StorageService::saveUser(QString picturePath, QString name) {
    try {
        if (!usersBox_) throw std::logic_error(kNotReady);
        const QString folder = co_await getPersonalDirectory();
        const QString trimmed = name.trimmed();
        const QString destination = QDir(folder).filePath(
            fileStem(trimmed) + QLatin1Char('_') + QString::number(nextFileStampMillis()) + extensionOf(picturePath));
        // Named first: GCC 12 destroys temporaries inside a co_await expression twice.
        QFuture<void> copied = runInBackground([picturePath, destination] {
            QFile source(picturePath);
            if (!source.copy(destination))
                throw std::runtime_error("Cannot copy the picture " + picturePath.toStdString() + ": " +
                                         source.errorString().toStdString());
        });
        co_await copied;
        User user{trimmed, destination, QDateTime::currentDateTime()};
        BoxValue record = BoxRecord{UserAdapter::kTypeId, user};
        co_await usersBox_->add(std::move(record));
        co_return Success<User>{std::move(user)};
    } catch (const std::exception& e) {
        co_return ApiResult<User>::failure(QString::fromUtf8(e.what()));
    }
}

const Box& StorageService::usersBox() const {
    if (!usersBox_) throw std::logic_error(kNotReady);
    return *usersBox_;
}

std::vector<User> StorageService::getAllUsers() const {
    std::vector<User> users;
    for (const BoxValue& value : usersBox().values()) {
        const auto* record = std::get_if<BoxRecord>(&value);
        if (record && record->typeId == UserAdapter::kTypeId)
            users.push_back(std::any_cast<const User&>(record->value));
    }
    return users;
}

bool StorageService::isUserRegistered(const QString& name) const {
    const QString wanted = name.trimmed().toLower();
    for (const User& user : getAllUsers()) {
        if (user.name.trimmed().toLower() == wanted) return true;
    }
    return false;
}

bool StorageService::hasAnyUser() const { return !usersBox().isEmpty(); }
