#include "core/widgets/empty_state_view.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString& icon, const QString& title, const QString& message,
                               const QString& actionLabel, std::function<void()> onAction, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(64, 0, 64, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new MaterialIconView(icon, 56, &AppThemeColors::outlineVariant, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    title_ = new AppLabel(title, AppTextStyles::title(), this);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setAlignment(Qt::AlignHCenter);
    column->addWidget(title_);
    column->addSpacing(8);
    message_ = new AppLabel(message, AppTextStyles::body(), this);
    message_->setColor(&AppThemeColors::onSurfaceMuted);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaxLines(0);
    column->addWidget(message_);
    if (onAction) {
        column->addSpacing(24);
        action_ = new PrimaryButton(actionLabel, std::move(onAction), QStringLiteral("add"), this);
        column->addWidget(action_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}
