#include "features/stock_adjustment/presentation/sections/impact_analysis_panel.h"

#include "core/format/money_change.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/responsive.h"
#include "core/widgets/wrap_layout.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "features/stock_adjustment/presentation/widgets/warning_badge.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "core/widgets/app_scroll_behavior.h"
#include "features/stock_adjustment/presentation/widgets/box.h"

namespace stock_adjustment {

namespace {

DecoratedBox* outlinedCard(QWidget* parent) {
    return new DecoratedBox(
        [](const DecoratedBox&) {
            const auto& c = AppTheme::colors();
            return box(c.surface, c.outlineVariant, 8);
        },
        parent);
}

QString signedCount(qint64 value) {
    return value >= 1 ? QLatin1Char('+') + QString::number(value) : QString::number(value);
}

// "+2 units", "-1 unit", with the plural the language gives the count.
QString unitsText(qint64 value) {
    const QString sign = value >= 1 ? QStringLiteral("+") : value < 0 ? QStringLiteral("-") : QString();
    return trPlural("stockAdjustments.unitsCount", value < 0 ? -value : value, {{QStringLiteral("sign"), sign}});
}

QWidget* stockLabel(const QString& label, AppLabel*& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* caption = new AppLabel(label, AppTextStyles::caption(), box);
    caption->setColor(&AppThemeColors::onSurfaceMuted);
    value = new AppLabel({}, AppTextStyles::mono().withWeight(700), box);
    column->addWidget(caption);
    column->addWidget(value);
    return box;
}

}  // namespace

SummaryCard::SummaryCard(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    label_ = new AppLabel({}, AppTextStyles::caption(), this);
    label_->setColor(&AppThemeColors::onSurfaceVariant);
    value_ = new AppLabel({}, AppTextStyles::mono().withSize(16).withWeight(700), this);
    column->addWidget(label_);
    column->addWidget(value_);
}

void SummaryCard::set(const QString& label, const QString& value, AppThemeColors::Role color) {
    label_->setText(QLocale().toUpper(label));
    value_->setText(value);
    value_->setColor(color);
}

QString SummaryCard::valueText() const { return value_->text(); }

void SummaryCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& c = AppTheme::colors();
    paintBoxDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), box(c.surface, c.outlineVariant, 8));
}

MovementPreviewItem::MovementPreviewItem(const StockAdjustmentItemModel& item, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto* name = new AppLabel(item.productName, AppTextStyles::body().withWeight(600), this);
    name->setToolTipMode(AppLabel::ToolTipMode::always);
    column->addWidget(name);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(stockLabel(trKey("stockAdjustments.form.fromLabel"), from_, this), 1);
    from_->setText(quantityText(item.currentStock));
    from_->setColor(&AppThemeColors::onSurface);
    auto* arrow = new MaterialIconView(QStringLiteral("arrow_forward"), 16, &AppThemeColors::onSurfaceMuted, this);
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    row->addWidget(stockLabel(trKey("stockAdjustments.form.toLabel"), to_, this), 1);
    to_->setText(quantityText(item.newStock()));
    if (item.newStock() <= 0)
        to_->setColor(&AppThemeColors::error);
    else if (item.adjustmentQuantity > 0)
        to_->setColor(&AppThemeColors::primary);
    else
        to_->setColor(&AppThemeColors::onSurface);
    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 28);
    divider->setAutoFillBackground(true);
    QPalette p = divider->palette();
    p.setColor(QPalette::Window, AppTheme::colors().outlineVariant);
    divider->setPalette(p);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    quantity_ = new AppLabel(signedCount(item.adjustmentQuantity), AppTextStyles::mono().withWeight(700), this);
    quantity_->setAlignment(Qt::AlignHCenter);
    quantity_->setColor(item.adjustmentQuantity > 0 ? &AppThemeColors::primary : &AppThemeColors::error);
    row->addWidget(quantity_, 1, Qt::AlignVCenter);
    column->addLayout(row);

    if (const auto level = warningLevelOf(item)) {
        badge_ = new WarningBadge(*level, this);
        column->addWidget(badge_, 0, Qt::AlignLeading);
    }
}

void MovementPreviewItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& c = AppTheme::colors();
    paintBoxDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                       box(c.surfaceContainerLow, withOpacity(c.outlineVariant, 0.5), 6));
}

ImpactAnalysisPanel::ImpactAnalysisPanel(std::shared_ptr<StockAdjustmentCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0);  // room for the left border
    column->setSpacing(0);

    // Header
    auto* header = new DecoratedBox([](const DecoratedBox&) { return box(AppTheme::colors().surface); }, this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(10);
    headerRow->addWidget(new MaterialIconView(QStringLiteral("analytics"), 22, &AppThemeColors::primary, header), 0,
                         Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new AppLabel({}, AppTextStyles::title().withWeight(700), header);
    subtitle_ = new AppLabel({}, AppTextStyles::bodySmall(), header);
    subtitle_->setColor(&AppThemeColors::onSurfaceVariant);
    subtitle_->setMaxLines(2);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    headerRow->addLayout(titles, 1);
    column->addWidget(header);
    auto* headerLine = new QWidget(this);
    headerLine->setFixedHeight(1);
    headerLine->setObjectName(QStringLiteral("divider"));
    column->addWidget(headerLine);

    // Middle
    auto* scroll = makeScrollArea(Qt::Vertical, this);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(11, 12, 12, 12);  // with the 1-pixel border: two cards fit side by side
    bodyColumn->setSpacing(8);
    auto* cardsHost = new QWidget(body);
    auto* cards = new WrapLayout(cardsHost, 0, 8);
    cards->setContentsMargins(0, 0, 0, 0);
    increase_ = new SummaryCard(cardsHost);
    decrease_ = new SummaryCard(cardsHost);
    cards->addWidget(increase_);
    cards->addWidget(decrease_);
    bodyColumn->addWidget(cardsHost);

    auto* net = outlinedCard(body);
    auto* netRow = new QHBoxLayout(net);
    netRow->setContentsMargins(12, 10, 12, 10);
    auto* netTexts = new QVBoxLayout;
    netTexts->setSpacing(4);
    netLabel_ = new AppLabel({}, AppTextStyles::caption(), net);
    netLabel_->setColor(&AppThemeColors::onSurfaceVariant);
    netValue_ = new AppLabel({}, AppTextStyles::mono().withSize(20).withWeight(700), net);
    netTexts->addWidget(netLabel_);
    netTexts->addWidget(netValue_);
    netRow->addLayout(netTexts, 1);
    netIcon_ = new MaterialIconView(QStringLiteral("trending_up"), 24, &AppThemeColors::primary, net);
    netRow->addWidget(netIcon_, 0, Qt::AlignVCenter);
    bodyColumn->addWidget(net);

    auto* valuation = new DecoratedBox(
        [](const DecoratedBox&) {
            const auto& c = AppTheme::colors();
            return box(withOpacity(c.primary, 0.05), withOpacity(c.primary, 0.2), 8);
        },
        body);
    auto* valuationColumn = new QVBoxLayout(valuation);
    valuationColumn->setContentsMargins(12, 10, 12, 10);
    valuationColumn->setSpacing(4);
    valuationLabel_ = new AppLabel({}, AppTextStyles::caption(), valuation);
    valuationLabel_->setColor(&AppThemeColors::primaryDark);
    valuation_ = new AppLabel({}, AppTextStyles::mono().withSize(20).withWeight(700), valuation);
    valuationColumn->addWidget(valuationLabel_);
    valuationColumn->addWidget(valuation_);
    bodyColumn->addWidget(valuation);

    bodyColumn->addSpacing(12);
    auto* previewTitleRow = new QHBoxLayout;
    previewTitle_ = new AppLabel({}, AppTextStyles::caption(), body);
    previewTitle_->setColor(&AppThemeColors::onSurfaceVariant);
    previewTitleRow->addWidget(previewTitle_);
    auto* line = new QWidget(body);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("divider"));
    previewTitleRow->addWidget(line, 1, Qt::AlignVCenter);
    bodyColumn->addLayout(previewTitleRow);
    noAdjustments_ = new AppLabel({}, AppTextStyles::bodySmall(), body);
    noAdjustments_->setColor(&AppThemeColors::onSurfaceMuted);
    QFont italic = noAdjustments_->textStyle().font;
    italic.setItalic(true);
    AppTextStyle italicStyle = noAdjustments_->textStyle();
    italicStyle.font = italic;
    noAdjustments_->setTextStyle(italicStyle);
    bodyColumn->addWidget(noAdjustments_);
    previewHost_ = new QWidget(body);
    previewLayout_ = new QVBoxLayout(previewHost_);
    previewLayout_->setContentsMargins(0, 0, 0, 0);
    previewLayout_->setSpacing(8);
    bodyColumn->addWidget(previewHost_);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    makeScrollAreaTransparent(scroll);
    column->addWidget(scroll, 1);

    // Footer
    auto* footerLine = new QWidget(this);
    footerLine->setFixedHeight(1);
    footerLine->setObjectName(QStringLiteral("divider"));
    column->addWidget(footerLine);
    auto* footer =
        new DecoratedBox([](const DecoratedBox&) { return box(AppTheme::colors().surfaceContainerHighest); }, this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 8, 12, 8);
    footerRow->setSpacing(6);
    footerRow->addWidget(
        new MaterialIconView(QStringLiteral("info_outline"), 16, &AppThemeColors::onSurfaceVariant, footer));
    footer_ = new AppLabel({}, AppTextStyles::bodySmall(), footer);
    footer_->setTextStyle(italicStyle);
    footer_->setColor(&AppThemeColors::onSurfaceVariant);
    footer_->setToolTipMode(AppLabel::ToolTipMode::always);
    footerRow->addWidget(footer_, 1);
    column->addWidget(footer);

    for (auto* divider : findChildren<QWidget*>(QStringLiteral("divider"))) {
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setAutoFillBackground(true);
    }
    auto paintDividers = [this] {
        for (auto* divider : findChildren<QWidget*>(QStringLiteral("divider"))) {
            QPalette p = divider->palette();
            p.setColor(QPalette::Window, AppTheme::colors().outlineVariant);
            divider->setPalette(p);
        }
    };
    paintDividers();
    AppTheme::onChange(this, paintDividers);

    watcher_ = new WindowSizeWatcher(this, [this] { applyWidth(); });
    applyWidth();
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void ImpactAnalysisPanel::applyWidth() {
    const int panel = panelWidthFor(Responsive::width(this));
    setFixedWidth(panel);
    const int card = cardWidthFor(panel);
    increase_->setFixedWidth(card);
    decrease_->setFixedWidth(card);
}

void ImpactAnalysisPanel::render() {
    const auto* loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
    setVisible(loaded != nullptr);
    if (!loaded) return;
    const auto& adjustment = loaded->adjustment;
    title_->setText(trKey("stockAdjustments.form.impactAnalysisTitle"));
    subtitle_->setText(trKey("stockAdjustments.form.impactAnalysisSubtitle"));
    increase_->set(trKey("stockAdjustments.form.totalIncreaseLabel"), unitsText(adjustment.totalIncrease()),
                   &AppThemeColors::primary);
    decrease_->set(trKey("stockAdjustments.form.totalDecreaseLabel"), unitsText(adjustment.totalDecrease()),
                   &AppThemeColors::error);
    const qint64 net = adjustment.netQtyChange();
    netLabel_->setText(trKey("stockAdjustments.form.netQtyChangeLabel"));
    netValue_->setText(unitsText(net));
    netIcon_->setIcon(net < 0 ? QStringLiteral("trending_down") : QStringLiteral("trending_up"));
    netIcon_->setColor(net < 0 ? &AppThemeColors::error : &AppThemeColors::primary);

    const double impact = adjustment.valuationImpact();
    valuationLabel_->setText(trKey("stockAdjustments.form.valuationImpactTitle"));
    valuation_->setText(MoneyChange::format(impact));
    valuation_->setColor(impact >= 0 ? &AppThemeColors::primary : &AppThemeColors::error);

    previewTitle_->setText(trKey("stockAdjustments.form.movementPreviewTitle"));
    noAdjustments_->setText(trKey("stockAdjustments.form.noAdjustmentsYet"));
    for (auto* item : std::as_const(items_)) {
        previewLayout_->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    items_.clear();
    for (const auto& item : adjustment.items) {
        if (item.adjustmentQuantity == 0) continue;
        items_.append(new MovementPreviewItem(item, previewHost_));
        previewLayout_->addWidget(items_.back());
    }
    const auto moving = items_.size();
    noAdjustments_->setVisible(moving == 0);
    previewHost_->setVisible(moving > 0);
    footer_->setText(trKey("stockAdjustments.form.impactFooterNote"));
}

void ImpactAnalysisPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& c = AppTheme::colors();
    painter.fillRect(rect(), c.background);
    const int x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
    painter.fillRect(QRect(x, 0, 1, height()), c.outlineVariant);
}

}  // namespace stock_adjustment
