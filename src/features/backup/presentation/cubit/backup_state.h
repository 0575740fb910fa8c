#pragma once

#include "features/backup/data/models/backup_history_entry.h"

#include <QList>
#include <QString>

#include <optional>

enum class BackupOperation { none, creating, deleting, exporting, importing };

// How a restore ended, in the words the user reads.
struct RestoreReport {
    bool restored = false;
    QString title;
    QString message;
};

struct BackupState {
    QList<BackupHistoryEntry> history;
    bool isLoadingHistory = false;
    BackupOperation operation = BackupOperation::none;
    std::optional<QString> successMessage{};
    std::optional<QString> errorMessage{};

    struct Changes {
        std::optional<QList<BackupHistoryEntry>> history{};
        std::optional<bool> isLoadingHistory{};
        std::optional<BackupOperation> operation{};
        std::optional<QString> successMessage{};
        std::optional<QString> errorMessage{};
        bool clearMessages = false;  // wins over messages given in the same call
    };
    BackupState copyWith(const Changes& changes) const {
        BackupState next = *this;
        if (changes.history) next.history = *changes.history;
        if (changes.isLoadingHistory) next.isLoadingHistory = *changes.isLoadingHistory;
        if (changes.operation) next.operation = *changes.operation;
        if (changes.clearMessages) {
            next.successMessage.reset();
            next.errorMessage.reset();
        } else {
            if (changes.successMessage) next.successMessage = changes.successMessage;
            if (changes.errorMessage) next.errorMessage = changes.errorMessage;
        }
        return next;
    }
};
