#include "features/settings/presentation/sections/overview_cards_section.h"

#include "core/format/file_size_text.h"
#include "core/localization/localization.h"
#include "features/settings/data/models/store_name.h"
#include "features/settings/presentation/widgets/information_card.h"
#include "features/settings/presentation/widgets/last_backup_label.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace settings {

namespace {
constexpr int kGap = 16;
constexpr int kMinCardWidth = 220;
}  // namespace

OverviewCardsSection::OverviewCardsSection(const SettingsModel& model, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(kGap);
    cards_ << new InformationCard(QStringLiteral("storefront"), trKey("settings.overview.store"), QString(), QString())
           << new InformationCard(QStringLiteral("storage"), trKey("settings.overview.databaseSize"), QString(),
                                  QString())
           << new InformationCard(QStringLiteral("cloud_done"), trKey("settings.overview.lastBackup"), QString(),
                                  QString());
    arrange(3);
    setModel(model);
}

void OverviewCardsSection::setModel(const SettingsModel& model) {
    cards_[0]->setValue(StoreName::shown(model.general.storeName), model.general.businessType);
    cards_[1]->setValue(
        fileSizeText(qRound64(model.backup.databaseSizeMb * 1048576.0)),
        trKey("settings.overview.quotaUsed", {{"percent", QString::number(model.backup.storageUsagePercent, 'f', 0)}}));
    cards_[2]->setValue(lastBackupLabel(model.backup.lastBackup, model.backup.backupCount),
                        trKey(model.backup.automaticBackup ? "settings.overview.automaticBackupOn"
                                                           : "settings.overview.automaticBackupOff"));
}

void OverviewCardsSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int fit = (event->size().width() + kGap) / (kMinCardWidth + kGap);
    arrange(std::clamp(fit, 1, 3));
}

void OverviewCardsSection::arrange(int columns) {
    if (columns == columns_) return;
    columns_ = columns;
    for (InformationCard* card : cards_) grid_->removeWidget(card);
    for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    for (int i = 0; i < cards_.size(); ++i) grid_->addWidget(cards_[i], i / columns, i % columns);
}

}  // namespace settings
