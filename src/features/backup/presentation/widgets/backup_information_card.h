#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QWidget>

class AppLabel;

namespace backup {

// The database's health as the last backup left it: size, last backup, count and the
// share of the storage budget in use.
class BackupInformationCard : public QWidget {
    Q_OBJECT
public:
    explicit BackupInformationCard(QWidget* parent = nullptr);

    void setStatus(double databaseSizeMb, const QDateTime& lastBackup, double storageUsagePercent, int backupCount);
    AppLabel* sizeValue() const { return size_; }
    AppLabel* lastBackupValue() const { return last_; }
    AppLabel* countValue() const { return count_; }
    AppLabel* usageLabel() const { return usage_; }
    // 0..1
    double barValue() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLabel* size_;
    AppLabel* last_;
    AppLabel* count_;
    AppLabel* usage_;
    QWidget* barHost_;
    double bar_ = 0;
};

}  // namespace backup
