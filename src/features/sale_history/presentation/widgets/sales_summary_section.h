#pragma once

#include "core/theme/app_theme.h"
#include "features/sale_history/data/models/sale_summary_model.h"

#include <QList>
#include <QWidget>

class AppLabel;
class QScrollArea;

namespace SalesHistory {

// What one summary card shows.
struct SummaryCardData {
    QString label;
    QString value;
    QString icon;
    ThemeColor iconColor;
    ThemeColor iconBackgroundColor;
    bool revenue = false;  // masked while the administrator session is locked
};

// Six figure cards, 250 wide, in a row that scrolls sideways when the page is narrower.
class SalesSummarySection : public QWidget {
    Q_OBJECT
public:
    explicit SalesSummarySection(const SalesSummaryModel& summary, QWidget* parent = nullptr);

    // Pending: the figures are still being read, and show as an ellipsis.
    void setSummary(const SalesSummaryModel& summary, bool pending = false);
    static QList<SummaryCardData> cards(const SalesSummaryModel& summary);
    // The values shown, in card order (tests).
    QStringList values() const;

private:
    QScrollArea* area_;
    QList<AppLabel*> labels_;
    QList<AppLabel*> values_;
};

}  // namespace SalesHistory
