#include "features/sale_history/presentation/sections/empty_sale_state.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/widgets/sales_filters_bar.h"

#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sale_history {

SaleEmptyBody::SaleEmptyBody(const ActiveFilters& filters, std::shared_ptr<SalesHistoryCubit> cubit,
                             std::function<void()> openPointOfSale, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    outer->addWidget(area);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    bar_ = new SalesFiltersBar(cubit, filters, content);
    column->addWidget(bar_);

    auto* card = new DecoratedBox([](const DecoratedBox& box) { return cardDecoration(&box); }, content);
    card->setMinimumHeight(320);
    auto* message = new QVBoxLayout(card);
    message->setContentsMargins(24, 32, 24, 32);
    message->setSpacing(10);
    message->addStretch(1);
    const bool filtered = filters.hasActiveFilters();
    message->addWidget(new MaterialIconView(filtered ? QStringLiteral("search_off") : QStringLiteral("receipt_long"),
                                            56, &AppThemeColors::onSurfaceVariant, card),
                       0, Qt::AlignHCenter);
    title_ =
        new AppLabel(trKey(filtered ? "sales.emptyFilteredTitle" : "sales.emptyTitle"), AppTextStyles::title(), card);
    title_->setAlignment(Qt::AlignHCenter);
    message->addWidget(title_);
    auto* subtitle = new AppLabel(trKey(filtered ? "sales.emptyFilteredSubtitle" : "sales.emptySubtitle"),
                                  AppTextStyles::body(), card);
    subtitle->setColor(&AppThemeColors::onSurfaceVariant);
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setMaxLines(0);
    message->addWidget(subtitle);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    if (filtered) {
        clear_ = new SecondaryButton(
            trKey("sales.clearFilters"), [cubit] { cubit->resetFilters(); }, QStringLiteral("filter_alt_off"), card);
        buttons->addWidget(clear_);
    }
    if (!filtered && openPointOfSale) {
        refresh_ = new SecondaryButton(
            trKey("sales.refresh"), [cubit] { cubit->refresh(); }, QStringLiteral("refresh"), card);
        buttons->addWidget(refresh_);
        pointOfSale_ = new PrimaryButton(trKey("sales.openPointOfSale"), std::move(openPointOfSale),
                                         QStringLiteral("point_of_sale"), card);
        buttons->addWidget(pointOfSale_);
    } else {
        refresh_ = new PrimaryButton(
            trKey("sales.refresh"), [cubit] { cubit->refresh(); }, QStringLiteral("refresh"), card);
        buttons->addWidget(refresh_);
    }
    buttons->addStretch(1);
    message->addSpacing(6);
    message->addLayout(buttons);
    message->addStretch(1);
    column->addWidget(card);
    column->addStretch(1);
    area->setWidget(content);
    makeScrollAreaTransparent(area);
}

}  // namespace sale_history
