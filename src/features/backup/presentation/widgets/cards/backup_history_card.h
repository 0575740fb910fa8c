#pragma once

#include "features/backup/data/models/backup_history_entry.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppIconButton;
class AppLabel;
class QVBoxLayout;

namespace backup {

// One recorded backup: date, file name, size, type and a delete button.
class HistoryRow : public QWidget {
    Q_OBJECT
public:
    HistoryRow(BackupHistoryEntry entry, bool busy, std::function<void(const BackupHistoryEntry&)> onDelete,
               QWidget* parent = nullptr);

    // "07/03/2025  09:05"
    static QString dateLabel(const QDateTime& createdAt);
    // "12.34 MB"
    static QString sizeLabel(qint64 sizeBytes);

    const BackupHistoryEntry& entry() const { return entry_; }
    AppIconButton* deleteButton() const { return delete_; }
    QList<AppLabel*> cells() const { return cells_; }

private:
    BackupHistoryEntry entry_;
    AppIconButton* delete_;
    QList<AppLabel*> cells_;
};

// The recorded backups: a spinner while the first load runs, a pill when there are none,
// else a table at most 360 high.
class BackupHistoryCard : public QWidget {
    Q_OBJECT
public:
    enum class Shown { spinner, empty, table };

    explicit BackupHistoryCard(std::function<void(const BackupHistoryEntry&)> onDelete, QWidget* parent = nullptr);

    void setData(const QList<BackupHistoryEntry>& history, bool isLoadingHistory, bool busy);
    Shown shown() const { return shown_; }
    QList<HistoryRow*> rows() const { return rows_; }

private:
    std::function<void(const BackupHistoryEntry&)> onDelete_;
    QVBoxLayout* layout_;
    QWidget* current_ = nullptr;
    QList<HistoryRow*> rows_;
    Shown shown_ = Shown::empty;
    bool hasData_ = false;
    QList<BackupHistoryEntry> history_;
    bool busy_ = false;
};

}  // namespace backup
