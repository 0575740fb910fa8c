#include "features/dashboard/presentation/sections/quick_actions_section.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/icon_badge.h"
#include "features/dashboard/presentation/theme/dashboard_theme_colors.h"
#include "features/dashboard/presentation/widgets/dashboard_components.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace dashboard {

QList<QuickAction> quickActions() {
    const AppThemeColors& colors = AppTheme::colors();
    const DashboardThemeColors& tints = dashboardColors();
    return {
        {QStringLiteral("new_sale"), trKey("dashboard.quickActions.newSaleTitle"),
         trKey("dashboard.quickActions.newSaleDescription"), QStringLiteral("shopping_cart"), colors.primary,
         tints.primaryTint},
        {QStringLiteral("new_stock_entry"), trKey("dashboard.quickActions.newStockEntryTitle"),
         trKey("dashboard.quickActions.newStockEntryDescription"), QStringLiteral("move_to_inbox"), colors.success,
         tints.successTint},
        {QStringLiteral("add_product"), trKey("dashboard.quickActions.addProductTitle"),
         trKey("dashboard.quickActions.addProductDescription"), QStringLiteral("add_box"), tints.warningAccent,
         tints.warningTint},
        {QStringLiteral("view_inventory"), trKey("dashboard.quickActions.viewInventoryTitle"),
         trKey("dashboard.quickActions.viewInventoryDescription"), QStringLiteral("inventory_2"), colors.secondary,
         tints.secondaryTint},
    };
}

int quickActionColumnsFor(int width) { return width >= 700 ? 4 : 2; }

QuickActionCard::QuickActionCard(QuickAction action, std::function<void(const QuickAction&)> onTap, QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox& box) {
              const AppThemeColors& colors = AppTheme::colors();
              BoxDecoration decoration;
              decoration.radii = CornerRadii::all(12);
              if (box.isHovered()) {
                  decoration.fill = colors.surfaceContainerLow;
                  decoration.border = withOpacity(colors.primary, 0.3);
                  decoration.shadows = {BoxShadow{QColor(0, 0, 0, 13), QPointF(0, 3), 8}};
              } else {
                  decoration.fill = colors.surface;
                  decoration.border = colors.outlineVariant;
              }
              return decoration;
          },
          parent),
      action_(std::move(action)),
      onTap_(std::move(onTap)) {
    setHoverTracking(true);
    setTransitionMs(180);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);

    column->addWidget(makeIconBadge(action_.icon, action_.backgroundColor, ThemeColor(action_.color), 40, 20, 10), 0,
                      Qt::AlignLeading);
    column->addSpacing(8);
    column->addWidget(new AppLabel(action_.title, DashboardText::titleSmall()));
    auto* description = new AppLabel(action_.description, DashboardText::bodySmall());
    description->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    column->addWidget(description);
}

void QuickActionCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        const auto tap = onTap_;  // the tap leaves the page, deleting this card
        const QuickAction action = action_;
        tap(action);
        return;
    }
    DecoratedBox::mouseReleaseEvent(event);
}

QuickActionsSection::QuickActionsSection(std::function<void(const QuickAction&)> onAction, QWidget* parent)
    : QWidget(parent) {
    QList<QWidget*> widgets;
    for (const QuickAction& action : quickActions()) {
        auto* card = new QuickActionCard(action, onAction);
        cards_ << card;
        widgets << card;
    }
    box_ = new ColumnsBox(widgets, quickActionColumnsFor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box_);
}

}  // namespace dashboard
