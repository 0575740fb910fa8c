#include "features/stock_adjustment/presentation/widgets/empty_state.h"

#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QVBoxLayout>

namespace stock_adjustment {

EmptyState::EmptyState(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    column->addStretch(1);
    column->addWidget(new MaterialIconView(icon, 32, &AppThemeColors::onSurfaceMuted, this), 0, Qt::AlignHCenter);
    title_ = new AppLabel(title, AppTextStyles::title(), this);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setToolTipMode(AppLabel::ToolTipMode::always);
    column->addWidget(title_);
    subtitle_ = new AppLabel(subtitle, AppTextStyles::bodySmall(), this);
    subtitle_->setColor(&AppThemeColors::onSurfaceMuted);
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setToolTipMode(AppLabel::ToolTipMode::always);
    column->addWidget(subtitle_);
    column->addStretch(1);
}

void EmptyState::setTexts(const QString& title, const QString& subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
}

QString EmptyState::title() const { return title_->text(); }

}  // namespace stock_adjustment
