#include "features/dashboard/presentation/sections/business_insights_card.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/dashboard/presentation/theme/dashboard_theme_colors.h"
#include "features/dashboard/presentation/widgets/dashboard_components.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dashboard {

InsightTile::InsightTile(const BusinessInsight& insight, QWidget* parent) : QWidget(parent) {
    const AppThemeColors& colors = AppTheme::colors();
    const DashboardThemeColors& tints = dashboardColors(this);
    QString icon = QStringLiteral("info_outline");
    QColor iconColor = colors.primary;
    QColor tileColor = tints.primaryTint;
    if (insight.severity == InsightSeverity::warning) {
        icon = QStringLiteral("warning");
        iconColor = tints.warningAccent;
        tileColor = tints.warningTint;
    } else if (insight.severity == InsightSeverity::critical) {
        icon = QStringLiteral("error_outline");
        iconColor = colors.error;
        tileColor = tints.errorTint;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new DecoratedBox([tileColor](const DecoratedBox&) {
        BoxDecoration decoration;
        decoration.fill = tileColor;
        decoration.radii = CornerRadii::all(8);
        return decoration;
    });
    tile->setFixedSize(32, 32);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new MaterialIconView(icon, 16, ThemeColor(iconColor)), 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new AppLabel(insight.title, DashboardText::bodySmall().withWeight(600));
    title->setMaxLines(2);
    texts->addWidget(title);
    auto* description = new AppLabel(insight.description, DashboardText::bodySmall().withLineHeight(1.4));
    description->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    description->setMaxLines(0);
    texts->addWidget(description);
    row->addLayout(texts, 1);
}

BusinessInsightsCard::BusinessInsightsCard(const QList<BusinessInsight>& insights, std::function<void()> onReport,
                                           QWidget* parent)
    : QWidget(parent) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new SectionHeader(trKey("dashboard.insights.title")));
    if (insights.isEmpty()) {
        column->addWidget(
            new EmptyState(trKey("dashboard.insights.emptyMessage"), QStringLiteral("lightbulb_outline")));
    } else {
        for (const BusinessInsight& insight : insights) {
            auto* tile = new InsightTile(insight);
            tiles_ << tile;
            column->addWidget(tile);
        }
    }
    report_ = new SecondaryButton(trKey("dashboard.insights.generateReport"), [fn = std::move(onReport)] {
        if (fn) fn();
    });
    column->addWidget(report_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DashboardCard(body, 20));
}

}  // namespace dashboard
