#pragma once

#include "features/dashboard/data/models/business_insight.h"

#include <QList>
#include <QWidget>

#include <functional>

class SecondaryButton;

namespace dashboard {

// An icon tile coloured by severity beside the title and description.
class InsightTile : public QWidget {
    Q_OBJECT
public:
    explicit InsightTile(const BusinessInsight& insight, QWidget* parent = nullptr);
};

class BusinessInsightsCard : public QWidget {
    Q_OBJECT
public:
    BusinessInsightsCard(const QList<BusinessInsight>& insights, std::function<void()> onReport,
                         QWidget* parent = nullptr);
    QList<InsightTile*> tiles() const { return tiles_; }
    SecondaryButton* reportButton() const { return report_; }

private:
    QList<InsightTile*> tiles_;
    SecondaryButton* report_;
};

}  // namespace dashboard
