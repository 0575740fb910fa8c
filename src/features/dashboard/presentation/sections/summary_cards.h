#pragma once

#include "core/theme/app_theme.h"
#include "features/dashboard/data/models/dashboard_summary.h"

#include <QWidget>

#include <optional>

class AppLabel;

namespace dashboard {

class ColumnsBox;

// "▲ +50%": the change of today's revenue against yesterday's, rounded; up when 0 or more.
struct RevenueChange {
    double percent = 0;
    bool up = true;
    bool comparable = true;  // yesterday had sales
    QString text;            // arrow, blank, signed whole percent; or that yesterday had none
};
RevenueChange revenueChange(const DashboardSummary& summary);

// 1 column below 650, 2 below 1100, else 4.
int summaryColumnsFor(int width);

struct SummaryCardContent {
    QString title;
    QString value;
    QString icon;
    ThemeColor accent;
    QColor tile;
    QString subtitle;
    ThemeColor subtitleColor = ThemeColor(&AppThemeColors::onSurfaceVariant);
    ThemeColor valueColor = ThemeColor(&AppThemeColors::onSurface);
    bool valueMasked = false;
    bool subtitleMasked = false;
};

// One of the day's figures: icon tile, upper-cased title, value and a line under it.
class SummaryCard : public QWidget {
    Q_OBJECT
public:
    explicit SummaryCard(const SummaryCardContent& content, QWidget* parent = nullptr);

    AppLabel* valueLabel() const { return value_; }
    AppLabel* subtitleLabel() const { return subtitle_; }

private:
    AppLabel* value_;
    AppLabel* subtitle_;
};

// Four cards, or four skeletons while loading or before the first summary.
class SummaryCardsSection : public QWidget {
    Q_OBJECT
public:
    SummaryCardsSection(const std::optional<DashboardSummary>& summary, bool loading, QWidget* parent = nullptr);

    ColumnsBox* box() const { return box_; }
    bool showsSkeletons() const { return skeletons_; }

private:
    ColumnsBox* box_;
    bool skeletons_;
};

// The stock's value at cost on a dark card, with the revenue change beneath it.
class InventoryValueCard : public QWidget {
    Q_OBJECT
public:
    explicit InventoryValueCard(const DashboardSummary& summary, QWidget* parent = nullptr);

    AppLabel* trendLabel() const { return trend_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLabel* trend_;
};

}  // namespace dashboard
