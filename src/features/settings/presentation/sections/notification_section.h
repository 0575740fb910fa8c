#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QWidget>

#include <functional>

namespace settings {

class SettingsSwitchTile;

// Four notification switches.
class NotificationSection : public QWidget {
    Q_OBJECT
public:
    NotificationSection(NotificationSettings notifications, std::function<void(NotificationSettings)> onChanged,
                        QWidget* parent = nullptr);

    void setSection(const NotificationSettings& notifications);
    // desktop, low stock, backup reminder, sound
    QList<SettingsSwitchTile*> tiles() const { return tiles_; }

private:
    NotificationSettings notifications_;
    std::function<void(NotificationSettings)> onChanged_;
    QList<SettingsSwitchTile*> tiles_;
};

}  // namespace settings
