#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QWidget>

class AppLabel;

namespace settings {

// The application's fixed facts and the privacy link.
class AboutSection : public QWidget {
    Q_OBJECT
public:
    explicit AboutSection(AboutInfo about, QWidget* parent = nullptr);

    // application, version, database version, support
    QList<AppLabel*> values() const { return values_; }
    QWidget* privacyLink() const { return privacyLink_; }

private:
    QWidget* infoItem(const QString& label, const QString& value);

    QList<AppLabel*> values_;
    QWidget* privacyLink_ = nullptr;
};

}  // namespace settings
