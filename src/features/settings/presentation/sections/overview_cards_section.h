#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QWidget>

class QGridLayout;

namespace settings {

class InformationCard;

// The store, the database size and the last backup at a glance.
class OverviewCardsSection : public QWidget {
    Q_OBJECT
public:
    explicit OverviewCardsSection(const SettingsModel& model, QWidget* parent = nullptr);

    void setModel(const SettingsModel& model);
    QList<InformationCard*> cards() const { return cards_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QGridLayout* grid_;
    QList<InformationCard*> cards_;
    int columns_ = 0;
};

}  // namespace settings
