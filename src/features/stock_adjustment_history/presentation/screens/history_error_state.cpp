#include "features/stock_adjustment_history/presentation/screens/history_error_state.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QVBoxLayout>

namespace stock_adjustment_history {

ErrorState::ErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* icon = new MaterialIconView(QStringLiteral("error_outline"), 32, &AppThemeColors::error, this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    message_ = new AppLabel(message, AppTextStyles::body(), this);
    message_->setMaxLines(3);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setToolTipMode(AppLabel::ToolTipMode::always);
    message_->setMaximumWidth(520);
    column->addWidget(message_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    retry_ = new SecondaryButton(trKey("common.retry"), [onRetry = std::move(onRetry)] {
        if (onRetry) onRetry();
    });
    retry_->setMinimumWidth(140);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void ErrorState::setMessage(const QString& message) { message_->setText(message); }

}  // namespace stock_adjustment_history
