#pragma once

#include <QColor>

class QWidget;

namespace dashboard {

// The dashboard's own colour set beside the application's roles.
struct DashboardThemeColors {
    QColor primaryTint;
    QColor secondaryTint;
    QColor successTint;
    QColor warningTint;
    QColor warningAccent;
    QColor errorTint;
    QColor valueCardBackground;
    QColor valueCardAccent;
    QColor trendUp;

    static const DashboardThemeColors& light();
    static const DashboardThemeColors& dark();
    // Every colour moved from this set towards other by t, as the theme transition does.
    DashboardThemeColors lerp(const DashboardThemeColors& other, double t) const;
};

// The set of the active theme; the application's theme switch cross-fades the window, so
// views that read this at paint time follow it.
const DashboardThemeColors& dashboardColors(const QWidget* context = nullptr);

}  // namespace dashboard
