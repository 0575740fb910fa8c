#pragma once

#include "features/backup/data/models/backup_history_entry.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppIconButton;
class AppLabel;
class QVBoxLayout;

namespace backup {

// One recorded backup: date, file name, size, type, and restore and delete buttons.
class HistoryRow : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const BackupHistoryEntry&)>;

    HistoryRow(BackupHistoryEntry entry, bool busy, Action onDelete, Action onRestore = {}, QWidget* parent = nullptr);

    // "07/03/2025  09:05"
    static QString dateLabel(const QDateTime& createdAt);
    // "12.34 MB"
    static QString sizeLabel(qint64 sizeBytes);

    const BackupHistoryEntry& entry() const { return entry_; }
    AppIconButton* deleteButton() const { return delete_; }
    AppIconButton* restoreButton() const { return restore_; }
    void setBusy(bool busy);
    QList<AppLabel*> cells() const { return cells_; }

private:
    BackupHistoryEntry entry_;
    AppIconButton* restore_;
    AppIconButton* delete_;
    QList<AppLabel*> cells_;
};

// The recorded backups: a spinner while the first load runs, a pill when there are none,
// else a table at most 360 high.
class BackupHistoryCard : public QWidget {
    Q_OBJECT
public:
    enum class Shown { spinner, empty, table };

    explicit BackupHistoryCard(HistoryRow::Action onDelete, HistoryRow::Action onRestore = {},
                               QWidget* parent = nullptr);

    void setData(const QList<BackupHistoryEntry>& history, bool isLoadingHistory, bool busy);
    Shown shown() const { return shown_; }
    QList<HistoryRow*> rows() const { return rows_; }

private:
    HistoryRow::Action onDelete_;
    HistoryRow::Action onRestore_;
    QVBoxLayout* layout_;
    QWidget* current_ = nullptr;
    QList<HistoryRow*> rows_;
    Shown shown_ = Shown::empty;
    bool hasData_ = false;
    QList<BackupHistoryEntry> history_;
    bool busy_ = false;
};

}  // namespace backup
