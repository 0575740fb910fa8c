#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace backup {

// The system's file dialogs of the backup card.
class BackupDialogService {
public:
    // "Select Database Backup": one existing .db or .gz file.
    QCoro::Task<std::optional<QString>> pickDatabaseFile(QWidget* parent);
    // "Export Database": where to write a .db copy, starting with the suggested name.
    QCoro::Task<std::optional<QString>> pickExportDestination(QWidget* parent, QString suggestedName);
    // "Select Backup Folder", starting in `start` (the system's default when empty);
    // the window stays usable while it is open.
    QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString start);
};

}  // namespace backup
