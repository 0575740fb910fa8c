#include "features/settings/presentation/sections/notification_section.h"

#include "core/localization/localization.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"

#include <QVBoxLayout>

namespace settings {

namespace {
const SectionSwitch<NotificationSettings> kSwitches[] = {
    {"settings.notifications.desktop", "settings.notifications.desktopDesc",
     &NotificationSettings::desktopNotifications},
    {"settings.notifications.lowStock", "settings.notifications.lowStockDesc", &NotificationSettings::lowStockAlerts},
    {"settings.notifications.backupReminder", "settings.notifications.backupReminderDesc",
     &NotificationSettings::backupReminder},
    {"settings.notifications.sound", "settings.notifications.soundDesc", &NotificationSettings::soundEnabled},
};
}  // namespace

NotificationSection::NotificationSection(NotificationSettings notifications,
                                         std::function<void(NotificationSettings)> onChanged, QWidget* parent)
    : QWidget(parent), notifications_(std::move(notifications)), onChanged_(std::move(onChanged)) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    addSectionSwitches<NotificationSettings>(column, tiles_, notifications_, kSwitches,
                                             [this](NotificationSettings next) {
                                                 if (onChanged_) onChanged_(next);
                                             });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new SettingsCard(trKey("settings.notifications.title"), trKey("settings.notifications.description"), body));
}

void NotificationSection::setSection(const NotificationSettings& notifications) {
    notifications_ = notifications;
    for (int i = 0; i < tiles_.size(); ++i) tiles_[i]->setValue(notifications.*(kSwitches[i].field));
}

}  // namespace settings
