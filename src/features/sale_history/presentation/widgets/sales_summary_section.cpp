#include "features/sale_history/presentation/widgets/sales_summary_section.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sale_history {

QList<SummaryCardData> SalesSummarySection::cards(const SalesSummaryModel& s) {
    return {
        {trKey("sales.summaryRevenueExclVatLabel"), CurrencyFormatter::format(s.totalRevenue),
         QStringLiteral("payments"), &AppThemeColors::success, &AppThemeColors::successContainer, true},
        {trKey("sales.summaryOrdersLabel"), countText(s.totalOrders), QStringLiteral("receipt_long"),
         &AppThemeColors::primary, ThemeColor(&AppThemeColors::primaryContainer, 50.0 / 255.0)},
        {trKey("sales.summaryItemsSoldLabel"), countText(s.totalItems), QStringLiteral("inventory_2"),
         &AppThemeColors::warning, &AppThemeColors::warningContainer},
        {trKey("sales.totalQuantity"), quantityText(s.totalQuantity), QStringLiteral("shopping_cart"),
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
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kSpacing);
    grid_->setVerticalSpacing(kSpacing);
    for (const SummaryCardData& data : cards(summary)) {
        auto* card = new DecoratedBox([](const DecoratedBox& box) { return cardDecoration(&box); }, this);
        // The section decides the columns from its width: a card never widens the page.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
        cards_ << card;
    }
    arrange(static_cast<int>(cards_.size()));
}

int SalesSummarySection::columnsFor(int width) {
    // Divisors of six, so the rows stay even.
    for (int columns : {6, 3, 2})
        if (columns * kMinimumCardWidth + (columns - 1) * kSpacing <= width) return columns;
    return 1;
}

void SalesSummarySection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(columnsFor(width()));
}

void SalesSummarySection::arrange(int columns) {
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget* card : cards_) grid_->removeWidget(card);
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    for (int i = 0; i < cards_.size(); ++i) grid_->addWidget(cards_[i], i / columns, i % columns);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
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

}  // namespace sale_history
