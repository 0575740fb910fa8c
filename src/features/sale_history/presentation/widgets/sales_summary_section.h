#pragma once

#include "core/theme/app_theme.h"
#include "features/sale_history/data/models/sale_summary_model.h"

#include <QList>
#include <QWidget>

class AppLabel;
class QGridLayout;

namespace sale_history {

// What one summary card shows.
struct SummaryCardData {
    QString label;
    QString value;
    QString icon;
    ThemeColor iconColor;
    ThemeColor iconBackgroundColor;
    bool revenue = false;  // masked while the administrator session is locked
};

// Six figure cards sharing the width: one row of six, or two of three, three of two or
// one column, whichever keeps each card at least kMinimumCardWidth wide.
class SalesSummarySection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumCardWidth = 240;
    static constexpr int kSpacing = 8;

    explicit SalesSummarySection(const SalesSummaryModel& summary, QWidget* parent = nullptr);
    // How many cards share a row at that width.
    static int columnsFor(int width);
    int columns() const { return columns_; }
    QList<QWidget*> cardWidgets() const { return cards_; }

    // Pending: the figures are still being read, and show as an ellipsis.
    void setSummary(const SalesSummaryModel& summary, bool pending = false);
    static QList<SummaryCardData> cards(const SalesSummaryModel& summary);
    // The values shown, in card order (tests).
    QStringList values() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QGridLayout* grid_;
    QList<QWidget*> cards_;
    int columns_ = 0;
    QList<AppLabel*> labels_;
    QList<AppLabel*> values_;
};

}  // namespace sale_history
