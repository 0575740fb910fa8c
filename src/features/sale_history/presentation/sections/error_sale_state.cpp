#include "features/sale_history/presentation/sections/error_sale_state.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"

#include <QVBoxLayout>

namespace sale_history {

SaleErrorState::SaleErrorState(const QString& message, std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    outer->addLayout(column);
    outer->addStretch(1);

    auto* badge = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().errorContainer;
            d.radii = CornerRadii::all(32);
            return d;
        },
        this);
    badge->setFixedSize(64, 64);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new MaterialIconView(QStringLiteral("error_outline"), 32, &AppThemeColors::error, badge), 0,
                           Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);

    auto* title = new AppLabel(trKey("sales.errorTitle"), AppTextStyles::title(), this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    message_ = new AppLabel(message, AppTextStyles::body(), this);
    message_->setColor(&AppThemeColors::onSurfaceVariant);
    message_->setMaxLines(2);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setToolTipMode(AppLabel::ToolTipMode::always);
    message_->setMaximumWidth(520);
    column->addWidget(message_, 0, Qt::AlignHCenter);
    retry_ = new PrimaryButton(
        trKey("sales.tryAgain"), [cubit] { cubit->loadSales(); }, QStringLiteral("refresh"));
    column->addSpacing(4);
    column->addWidget(retry_, 0, Qt::AlignHCenter);
}

}  // namespace sale_history
