#include "features/backup/presentation/widgets/backup_information_card.h"

#include "core/format/file_size_text.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/settings/presentation/widgets/last_backup_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace backup {

namespace {

ThemeColor onPrimary(qreal opacity = 1.0) { return ThemeColor(&AppThemeColors::onPrimary, opacity); }

class UsageBar : public QWidget {
public:
    explicit UsageBar(const double* value) : value_(value) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(onPrimary(0.25).resolve());
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        QRectF filled(rect());
        filled.setWidth(filled.width() * *value_);
        if (layoutDirection() == Qt::RightToLeft) filled.moveRight(rect().right() + 1);
        painter.setBrush(onPrimary().resolve());
        painter.drawRoundedRect(filled, 3, 3);
    }

private:
    const double* value_;
};

QHBoxLayout* infoRow(const char* key, AppLabel* value) {
    auto* label = new AppLabel(trKey(key), AppTextStyles::bodySmall());
    label->setColor(onPrimary(0.85));
    value->setColor(onPrimary());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(label, 1);
    row->addWidget(value);
    return row;
}

}  // namespace

BackupInformationCard::BackupInformationCard(QWidget* parent)
    : QWidget(parent),
      size_(new AppLabel(QString(), AppTextStyles::mono().withWeight(700))),
      last_(new AppLabel(QString(), AppTextStyles::bodySmall().withWeight(700))),
      count_(new AppLabel(QString(), AppTextStyles::mono().withWeight(700))),
      usage_(new AppLabel(QString(), AppTextStyles::bodySmall())) {
    auto* heading = new AppLabel(trKey("settings.backup.databaseHealth"), AppTextStyles::caption());
    heading->setColor(onPrimary());
    usage_->setColor(onPrimary(0.9));
    barHost_ = new UsageBar(&bar_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addWidget(heading);
    column->addSpacing(4);
    column->addLayout(infoRow("settings.backup.databaseSize", size_));
    column->addLayout(infoRow("settings.backup.lastBackup", last_));
    column->addLayout(infoRow("settings.backup.backupsStored", count_));
    column->addSpacing(6);
    column->addWidget(barHost_);
    column->addWidget(usage_);
    column->addStretch(1);
}

void BackupInformationCard::setStatus(double databaseSizeMb, const QDateTime& lastBackup, double storageUsagePercent,
                                      int backupCount) {
    size_->setText(fileSizeText(qRound64(databaseSizeMb * 1048576.0)));
    last_->setText(settings::lastBackupLabel(lastBackup, backupCount));
    count_->setText(QString::number(backupCount));
    bar_ = std::clamp(storageUsagePercent / 100.0, 0.0, 1.0);
    usage_->setText(trKey("settings.backup.storageUsage", {{"percent", QString::number(storageUsagePercent, 'f', 0)}}));
    barHost_->update();
}

void BackupInformationCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeContext::colors(this).primary);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

}  // namespace backup
