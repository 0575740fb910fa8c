#include "core/widgets/app_card.h"

#include "core/theme/app_theme.h"

#include <QVBoxLayout>

AppCard::AppCard(QWidget* child, QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox& box) {
              const AppThemeColors& c = AppTheme::colors();
              AppDecorations::CardOptions o;
              o.context = &box;
              o.color = c.surface;
              o.radius = 8;
              o.borderColor = box.isHovered() ? c.primary : c.cardBorder;
              return AppDecorations::card(o);
          },
          parent) {
    setHoverTracking(true);
    setTransitionMs(150);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    const auto pad = [column] { column->setContentsMargins(4, AppTheme::dense(16), 4, AppTheme::dense(16)); };
    pad();
    AppTheme::onChange(this, pad);
    setChild(child);
}

void AppCard::setChild(QWidget* child) {
    if (child_ == child) return;
    if (child_) child_->deleteLater();
    child_ = child;
    if (child) layout()->addWidget(child);
}
