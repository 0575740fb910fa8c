#include "features/stock_receipts/presentation/widgets/stock_entry_kpi_row.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/stock_receipts/presentation/widgets/receipt_panel.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The shared card in the theme of the widget it is painted for.
AppDecorations::CardOptions cardOptions(const QWidget* context) {
    AppDecorations::CardOptions options;
    options.context = context;
    return options;
}

constexpr int kGap = 16;
constexpr int kCardHeight = 128;

AppLabel* line(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new AppLabel(text, style, parent);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    return label;
}

// A placeholder card of three rounded bars.
QWidget* skeletonCard(QWidget* parent) {
    auto* card = new DecoratedBox(&stock_receipts::panelDecoration, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    const QSize bones[] = {{120, 10}, {72, 28}, {100, 10}};
    int gap = 0;
    for (QSize size : bones) {
        column->addSpacing(gap);
        gap = gap == 0 ? 12 : 16;
        auto* bone = new DecoratedBox(
            [](const DecoratedBox& self) {
                BoxDecoration d;
                d.fill = ThemeContext::colors(&self).surfaceContainerHighest;
                d.radii = CornerRadii::all(4);
                return d;
            },
            card);
        bone->setFixedSize(size);
        column->addWidget(bone);
    }
    column->addStretch(1);
    return card;
}

}  // namespace

StatBentoCard::StatBentoCard(const QString& title, const QString& value, const QString& footer, const QString& icon,
                             QWidget* extra, QWidget* parent)
    : QWidget(parent), icon_(icon) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    auto* titleLabel = line(title.toUpper(), AppTextStyles::caption(), this);
    titleLabel->setColor(&AppThemeColors::onSurfaceMuted);
    column->addWidget(titleLabel);
    value_ = line(value, AppTextStyles::headline(), this);
    column->addWidget(value_);
    if (!footer.isEmpty() && !extra) {
        auto* foot = line(footer, AppTextStyles::caption().withWeight(400).withSize(10), this);
        foot->setColor(&AppThemeColors::outline);
        column->addWidget(foot);
    }
    if (extra) {
        extra->setParent(this);
        column->addWidget(extra);
    }
    column->addStretch(1);
}

QString StatBentoCard::value() const { return value_->text(); }

void StatBentoCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBoxDecoration(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppDecorations::card(cardOptions(this)));
    if (icon_.isEmpty()) return;
    p.save();
    p.setClipRect(rect());
    // 16 beyond the content's 24-pixel inset, at the bottom end corner
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box(rtl ? 8 : width() - 8 - 96, height() - 8 - 96, 96, 96);
    MaterialIcons::paint(p, box, icon_, withOpacity(ThemeContext::colors(this).onBackground, 0.06), 96);
    p.restore();
}

MiniProgressBar::MiniProgressBar(double fraction, const QColor& color, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), color_(color) {
    setFixedHeight(6);
}

void MiniProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeContext::colors(this).surfaceDim);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    if (fraction_ <= 0) return;
    QRectF fill(0, 0, width() * fraction_, height());
    if (layoutDirection() == Qt::RightToLeft) fill.moveRight(width());
    p.setBrush(color_);
    p.drawRoundedRect(fill, 3, 3);
}

QString StockEntryKpiRow::formatCount(int count) {
    if (count < 1000) return QString::number(count);
    return QString::number(count / 1000.0, 'f', 1) + QLatin1Char('k');
}

QList<int> StockEntryKpiRow::cardWidths(int width) {
    if (width >= 800) {
        const int w = (width - 2 * kGap) / 3;
        return {w, w, w};
    }
    if (width >= 550) {
        const int w = (width - kGap) / 2;
        return {w, w, width};
    }
    return {width, width, width};
}

StockEntryKpiRow::StockEntryKpiRow(const StockEntrySummary& summary, bool loading, QWidget* parent)
    : QWidget(parent), skeleton_(loading) {
    if (loading) {
        for (int i = 0; i < 3; ++i) cards_ << skeletonCard(this);
    } else {
        cards_ << new StatBentoCard(trKey("stockReceipts.kpiTotalReceipts"), formatCount(summary.totalReceipts),
                                    trKey("stockReceipts.kpiTotalReceiptsFooter"), {}, nullptr, this);
        auto* pending = new QWidget;
        auto* pendingColumn = new QVBoxLayout(pending);
        pendingColumn->setContentsMargins(0, 0, 0, 0);
        pendingColumn->setSpacing(6);
        const double fraction = summary.totalReceipts < 1 ? 0.0 : double(summary.pendingCount) / summary.totalReceipts;
        pendingColumn->addWidget(new MiniProgressBar(fraction, AppTheme::colors().error, pending));
        auto* pendingFooter = line(trKey("stockReceipts.kpiPendingReceiptsFooter"),
                                   AppTextStyles::caption().withWeight(400).withSize(10), pending);
        pendingFooter->setColor(&AppThemeColors::outline);
        pendingColumn->addWidget(pendingFooter);
        cards_ << new StatBentoCard(trKey("stockReceipts.kpiPendingReceipts"), formatCount(summary.pendingCount), {},
                                    {}, pending, this);
        cards_ << new StatBentoCard(
            trKey("stockReceipts.kpiInventoryValue"), CurrencyFormatter::formatCompact(summary.totalValue),
            trKey("stockReceipts.kpiInventoryValueFooter"), QStringLiteral("local_shipping"), nullptr, this);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(heightForWidth(1000));
}

int StockEntryKpiRow::heightForWidth(int width) const {
    const int lines = width >= 800 ? 1 : (width >= 550 ? 2 : 3);
    return lines * kCardHeight + (lines - 1) * kGap;
}

QSize StockEntryKpiRow::sizeHint() const { return {800, heightForWidth(width() > 0 ? width() : 800)}; }

void StockEntryKpiRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void StockEntryKpiRow::arrange(int width) {
    const QList<int> widths = cardWidths(width);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = 0;
    for (int i = 0; i < cards_.size(); ++i) {
        if (x > 0 && x + widths[i] > width + 1) {
            x = 0;
            y += kCardHeight + kGap;
        }
        const int left = rtl ? width - x - widths[i] : x;
        cards_[i]->setGeometry(left, y, widths[i], kCardHeight);
        x += widths[i] + kGap;
    }
    const int height = heightForWidth(width);
    if (this->height() != height) setFixedHeight(height);
}
