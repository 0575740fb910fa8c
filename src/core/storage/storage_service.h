#pragma once

#include "core/storage/user.h"
#include "core/utils/api_result.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <vector>

class AppPathsService;
class Box;
class BoxStore;

// The local profiles, kept in the box "usersBox" in the Profiles folder. init also makes
// that folder the home of every box of the application.
class StorageService {
public:
    StorageService();  // on the application's box store
    explicit StorageService(BoxStore& store);
    ~StorageService();

    // Keeps the paths service (it must outlive this service), makes the Profiles folder
    // the box store's home, registers UserAdapter and opens "usersBox". Throws on failure.
    QCoro::Task<> init(AppPathsService& paths);

    // The Profiles folder, created with its parents on the first call and then kept.
    // Throws before init or when the folder cannot be created.
    QCoro::Task<QString> getPersonalDirectory();

    // Copies the picture into the Profiles folder as <name stem>_<epoch ms><extension>
    // (off the UI thread), then stores the profile. A failure carries the reason; a
    // picture copied before a failed store stays where it is.
    QCoro::Task<ApiResult<User>> saveUser(QString picturePath, QString name);

    // These throw std::logic_error("StorageService.init() must be called before use.")
    // before init has finished.
    bool isUserRegistered(const QString& name) const;  // ignoring case and surrounding blanks
    std::vector<User> getAllUsers() const;             // in the order they were added
    bool hasAnyUser() const;

private:
    const Box& usersBox() const;

    BoxStore& store_;
    AppPathsService* pathsService_ = nullptr;
    QString profilesDir_;
    std::shared_ptr<Box> usersBox_;
};
