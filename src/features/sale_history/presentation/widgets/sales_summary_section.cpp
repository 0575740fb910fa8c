#include "features/sale_history/presentation/widgets/sales_summary_section.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_text_styles.h"
#include "core/utils/currency_formatter.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SalesHistory {

QList<SummaryCardData> SalesSummarySection::cards(const SalesSummaryModel& s) {
    return {
        {trKey("sales.summaryRevenueLabel"), CurrencyFormatter::format(s.totalRevenue), QStringLiteral("payments"),
         &AppThemeColors::success, &AppThemeColors::successContainer, true},
        {trKey("sales.summaryOrdersLabel"), countText(s.totalOrders), QStringLiteral("receipt_long"),
         &AppThemeColors::primary, ThemeColor(&AppThemeColors::primaryContainer, 50.0 / 255.0)},
        {trKey("sales.summaryItemsSoldLabel"), countText(s.totalItems), QStringLiteral("inventory_2"),
         &AppThemeColors::warning, &AppThemeColors::warningContainer},
        {trKey("sales.totalQuantity"), countText(s.totalQuantity), QStringLiteral("shopping_cart"),
         &AppThemeColors::secondary, &AppThemeColors::secondaryContainer},
        {trKey("sales.summaryAvgOrderLabel"), CurrencyFormatter::format(s.avgOrderValue), QStringLiteral("analytics"),
         &AppThemeColors::info, &AppThemeColors::infoContainer, true},
        // Kept out of the figures above, shown apart.
        {trKey("sales.summaryRefundedCancelledLabel"),
         trKey("sales.summaryRefundedCancelledValue", {{QStringLiteral("refunded"), countText(s.refundedOrders)},
                                                       {QStringLiteral("cancelled"), countText(s.cancelledOrders)}}),
         QStringLiteral("undo"), &AppThemeColors::error, &AppThemeColors::errorContainer},
    };
}

SalesSummarySection::SalesSummarySection(const SalesSummaryModel& summary, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(area_);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const SummaryCardData& data : cards(summary)) {
        auto* card = new DecoratedBox([](const DecoratedBox& box) { return cardDecoration(&box); },
                                      strip);
        card->setFixedWidth(250);
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(16, 14, 16, 14);
        line->setSpacing(12);
        const ThemeColor background = data.iconBackgroundColor;
        auto* badge = new DecoratedBox(
            [background](const DecoratedBox&) {
                BoxDecoration d;
                d.fill = background.resolve();
                d.radii = CornerRadii::all(10);
                return d;
            },
            card);
        badge->setFixedSize(44, 44);
        auto* badgeLayout = new QVBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        badgeLayout->addWidget(new MaterialIconView(data.icon, 22, data.iconColor, badge), 0, Qt::AlignCenter);
        line->addWidget(badge);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = new AppLabel(data.label, AppTextStyles::bodySmall(), card);
        label->setColor(&AppThemeColors::onSurfaceVariant);
        const AppTextStyle valueStyle = AppTextStyles::headline().withWeight(700);
        auto* value = new AppLabel(data.value, valueStyle, card);
        texts->addWidget(label);
        if (data.revenue)
            texts->addWidget(new AdminProtectedValue(value, AdminProtection::mask(),
                                                     valueStyle.withColor(AppTheme::colors().onSurfaceVariant)));
        else
            texts->addWidget(value);
        line->addLayout(texts, 1);
        labels_ << label;
        values_ << value;
        row->addWidget(card);
    }
    row->addStretch(1);
    area_->setWidget(strip);
    makeScrollAreaTransparent(area_);
    area_->setFixedHeight(strip->sizeHint().height() + 12);  // room for the sideways scroll bar
}

void SalesSummarySection::setSummary(const SalesSummaryModel& summary, bool pending) {
    const QList<SummaryCardData> data = cards(summary);
    for (int i = 0; i < data.size() && i < values_.size(); ++i)
        values_[i]->setText(pending ? QStringLiteral("\u2026") : data[i].value);
}

QStringList SalesSummarySection::values() const {
    QStringList out;
    for (const AppLabel* value : values_) out << value->text();
    return out;
}

}  // namespace SalesHistory
