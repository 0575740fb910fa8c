#include "features/dashboard/presentation/sections/summary_cards.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/format/currency_formatter.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/dashboard/presentation/theme/dashboard_theme_colors.h"
#include "features/dashboard/presentation/widgets/dashboard_components.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace dashboard {

RevenueChange revenueChange(const DashboardSummary& summary) {
    RevenueChange change;
    change.percent = summary.revenueGrowth();
    change.up = change.percent >= 0;
    // Without sales yesterday there is nothing to rise or fall from.
    change.comparable = summary.yesterdayRevenue > 0;
    if (!change.comparable) {
        change.text = trKey("dashboard.summary.noSalesYesterday");
        return change;
    }
    // A small fall rounds to "-0" and keeps its minus sign.
    const double rounded = std::round(change.percent);
    QString number = QString::number(rounded, 'f', 0);
    if (!change.up && !number.startsWith(QLatin1Char('-'))) number.prepend(QLatin1Char('-'));
    change.text = (change.up ? QStringLiteral("▲ +") : QStringLiteral("▼ ")) + number + QLatin1Char('%');
    return change;
}

int summaryColumnsFor(int width) { return width < 650 ? 1 : width < 1100 ? 2 : 4; }

namespace {

QWidget* iconTile(const QString& icon, const ThemeColor& accent, const QColor& tile) {
    auto* box = new DecoratedBox([tile](const DecoratedBox&) {
        BoxDecoration decoration;
        decoration.fill = tile;
        decoration.radii = CornerRadii::all(8);
        return decoration;
    });
    box->setFixedSize(36, 36);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MaterialIconView(icon, 20, accent), 0, Qt::AlignCenter);
    return box;
}

QWidget* masked(AppLabel* label, const QString& placeholder, const AppTextStyle& style) {
    AppTextStyle mask = style;
    mask.color = AppTheme::colors().onSurfaceVariant;
    return new AdminProtectedValue(label, placeholder, mask, Qt::AlignLeading);
}

}  // namespace

SummaryCard::SummaryCard(const SummaryCardContent& content, QWidget* parent) : QWidget(parent) {
    auto* card = new DecoratedBox([](const DecoratedBox&) { return DashboardCard::box(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    column->addWidget(iconTile(content.icon, content.accent, content.tile), 0, Qt::AlignLeading);
    column->addSpacing(6);
    auto* title = new AppLabel(content.title.toUpper(), DashboardText::labelSmall());
    title->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    column->addWidget(title);

    value_ = new AppLabel(content.value, DashboardText::headlineSmall());
    value_->setColor(content.valueColor);
    const QString currencyMask = CurrencyFormatter::withCurrency(QStringLiteral("••••••"));
    column->addWidget(content.valueMasked ? masked(value_, currencyMask, DashboardText::headlineSmall()) : value_);

    subtitle_ = new AppLabel(content.subtitle, DashboardText::bodySmall());
    subtitle_->setColor(content.subtitleColor);
    column->addWidget(content.subtitleMasked
                          ? masked(subtitle_, QStringLiteral("••••••••••••••••"), DashboardText::bodySmall())
                          : subtitle_);
    column->addStretch(1);
}

SummaryCardsSection::SummaryCardsSection(const std::optional<DashboardSummary>& summary, bool loading, QWidget* parent)
    : QWidget(parent), skeletons_(loading || !summary) {
    QList<QWidget*> cards;
    if (skeletons_) {
        for (int i = 0; i < 4; ++i) cards << new LoadingCard(132);
    } else {
        const DashboardSummary& s = *summary;
        const DashboardThemeColors& tints = dashboardColors(this);
        const RevenueChange change = revenueChange(s);
        const ThemeColor changeColor(!change.comparable ? &AppThemeColors::onSurfaceVariant
                                     : change.up        ? &AppThemeColors::success
                                                        : &AppThemeColors::error);

        SummaryCardContent revenue{
            trKey("dashboard.summary.todaysRevenueExclVat"),
            CurrencyFormatter::format(s.todayRevenue),
            "payments",
            ThemeColor(&AppThemeColors::primary),
            tints.primaryTint,
            !change.comparable
                ? change.text
                : change.text + QLatin1Char(' ') +
                      trKey("dashboard.summary.vsYesterday",
                            {{QStringLiteral("amount"), CurrencyFormatter::format(s.yesterdayRevenue)}})};
        revenue.subtitleColor = changeColor;
        revenue.valueMasked = revenue.subtitleMasked = true;

        SummaryCardContent orders{trKey("dashboard.summary.todaysOrders"),
                                  trPlural("dashboard.summary.ordersValue", s.todayOrders),
                                  "receipt",
                                  ThemeColor(&AppThemeColors::success),
                                  tints.successTint,
                                  trKey("dashboard.summary.avgOrderValue",
                                        {{QStringLiteral("amount"), CurrencyFormatter::format(s.averageOrderValue)}})};
        orders.subtitleMasked = true;

        SummaryCardContent products{trKey("dashboard.summary.totalProducts"),
                                    trPlural("dashboard.summary.productsValue", s.totalProducts),
                                    "inventory_2",
                                    ThemeColor(&AppThemeColors::secondary),
                                    tints.secondaryTint,
                                    trPlural("dashboard.summary.activeSkusSubtitle", s.totalCategories)};

        SummaryCardContent lowStock{trKey("dashboard.summary.lowStockProducts"),
                                    trPlural("dashboard.summary.productsValue", s.totalLowStockProducts),
                                    "warning",
                                    ThemeColor(&AppThemeColors::error),
                                    tints.errorTint,
                                    trKey("dashboard.summary.immediateActionRequired")};
        if (s.totalLowStockProducts > 0) {
            lowStock.valueColor = ThemeColor(&AppThemeColors::error);
            lowStock.subtitleColor = ThemeColor(&AppThemeColors::error);
        } else {
            lowStock.subtitle = trKey("dashboard.summary.noLowStock");
        }

        cards << new SummaryCard(revenue) << new SummaryCard(orders) << new SummaryCard(products)
              << new SummaryCard(lowStock);
    }
    box_ = new ColumnsBox(cards, summaryColumnsFor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box_);
}

InventoryValueCard::InventoryValueCard(const DashboardSummary& summary, QWidget* parent) : QWidget(parent) {
    const DashboardThemeColors& tints = dashboardColors(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* label = new AppLabel(trKey("dashboard.inventoryValue.title").toUpper(), DashboardText::labelSmall());
    label->setColor(ThemeColor(tints.valueCardAccent));
    column->addWidget(label);

    auto* value = new AppLabel(CurrencyFormatter::format(summary.inventoryValue), DashboardText::headlineMedium());
    value->setColor(ThemeColor(QColor(Qt::white)));
    AppTextStyle maskStyle = DashboardText::headlineMedium();
    maskStyle.color = withOpacity(Qt::white, 0.7);
    column->addWidget(new AdminProtectedValue(value, CurrencyFormatter::withCurrency(QStringLiteral("••••••••")),
                                              maskStyle, Qt::AlignLeading));

    auto* trendRow = new QHBoxLayout;
    trendRow->setSpacing(6);
    const RevenueChange change = revenueChange(summary);
    const QString icon = !change.comparable ? QStringLiteral("trending_flat")
                         : change.up        ? QStringLiteral("trending_up")
                                            : QStringLiteral("trending_down");
    trendRow->addWidget(
        new MaterialIconView(icon, 16, change.up ? ThemeColor(tints.trendUp) : ThemeColor(&AppThemeColors::error)));
    const QString trend = change.comparable
                              ? trKey("dashboard.inventoryValue.turnoverTrend",
                                      {{QStringLiteral("percent"), QString::number(change.percent, 'f', 1)}})
                              : change.text;
    trend_ = new AppLabel(trend, DashboardText::bodySmall().withLineHeight(1.4));
    trend_->setColor(ThemeColor(tints.valueCardAccent));
    trend_->setMaxLines(2);
    trendRow->addWidget(trend_, 1);
    column->addLayout(trendRow);
}

void InventoryValueCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dashboardColors(this).valueCardBackground);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

}  // namespace dashboard
