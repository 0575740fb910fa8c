#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AppPathsService;
class QWidget;

namespace StartupDatabaseCheck {

// Runs before the database opens: removes the temporary files a stopped run left, and when
// the live file is missing, empty or damaged while a copy of the shop exists, says so and
// offers to restore the copy (a dialog over parent). The live file ends owner-only. Throws
// when a restore the user asked for fails, so that start-up stops with its reason.
QCoro::Task<> run(std::shared_ptr<AppPathsService> paths, QString backupFolderSetting, QWidget* parent);

}  // namespace StartupDatabaseCheck
