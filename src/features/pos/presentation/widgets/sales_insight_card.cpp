/*
 * Paints a gradient card with the day's units sold, sales amount and best-selling products. The
 * constructor builds the fixed parts once and ends by applying an empty insight; after that, data
 * comes in through setInsight, which stores a copy, rewrites the two figure labels and rebuilds
 * the product rows. The rows are thrown away and created anew each time, with bar lengths taken
 * from barShares. Longer texts use a label that cuts itself to its width, so translations and
 * product names do not widen the card.
 */
#include "features/pos/presentation/widgets/sales_insight_card.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/material_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace pos {

namespace {

// Turns a percentage into the 0 to 255 alpha that Qt style sheets accept. Integer division rounds
// down: 14 gives 3570 / 100 = 35, and 70 gives 178.
QString white(int percent) { return QStringLiteral("rgba(255, 255, 255, %1)").arg(percent * 255 / 100); }

// Shows its whole text as a tooltip when it is cut.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
        // The tiny minimum and the Ignored policy let the layout shrink the label below its text;
        // otherwise the size hint of a long text would push the card wider.
        setMinimumWidth(10);
        setToolTip(text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Cuts from full_, since text() may already hold a shortened copy that could not grow
        // back. The label has no text until its first resize.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

// One row of the best sellers: rank badge, name, units and a bar of its share.
class TopSellingProductTile : public QWidget {
public:
    // Only lays out the badge and the two labels; share is kept for paintEvent, which draws the
    // bar straight onto the tile. It is expected to lie in 0 to 1, as barShares returns it.
    TopSellingProductTile(int rank, const TopSellingProduct& product, double share, QWidget* parent)
        : QWidget(parent), share_(share) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(5);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* badge = new QLabel(QStringLiteral("#%1").arg(rank), this);
        badge->setFixedSize(26, 26);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 8px; font-weight: 600;").arg(white(14)));
        row->addWidget(badge);
        auto* text = new QVBoxLayout;
        text->setSpacing(0);
        auto* name = new ElidedLabel(product.name, this);
        name->setStyleSheet(QStringLiteral("color: white; font-weight: 600; background: transparent;"));
        auto* units =
            new ElidedLabel(trKey("pos.insights.unitsSold", {{QStringLiteral("count"), product.units}}), this);
        units->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;").arg(white(70)));
        text->addWidget(name);
        text->addWidget(units);
        row->addLayout(text, 1);
        column->addLayout(row);
        // Keeps the lowest 5 pixels clear of child widgets, because paintEvent draws the bar
        // there; the two numbers have to change together.
        column->addSpacing(5);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(0, height() - 5, width(), 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 36));
        painter.drawRoundedRect(track, 2.5, 2.5);
        QRectF filled = track;
        filled.setWidth(track.width() * share_);
        // setWidth keeps the left edge, so right-to-left needs a move: half of a 200 pixel track
        // then covers 100 to 200 instead of 0 to 100.
        if (layoutDirection() == Qt::RightToLeft) filled.moveRight(track.right());
        painter.setBrush(QColor(255, 255, 255, 220));
        painter.drawRoundedRect(filled, 2.5, 2.5);
    }

private:
    double share_;
};

// The card's two action buttons: drawn filled or outlined, with no action of their own.
QPushButton* actionButton(const QString& text, const QString& icon, bool filled, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // The icon is tinted here since the style sheet's color only reaches the text, so the two
    // values have to be kept alike.
    const QColor iconColor = filled ? QColor(0x0041C8) : QColor(Qt::white);
    button->setIcon(MaterialIcons::icon(icon, iconColor, 16));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(text);
    button->setMinimumHeight(34);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    if (filled) {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: #0041C8; border: none; border-radius: 8px; "
                           "font-weight: 600; padding: 0 6px; } QPushButton:hover { background: %2; }")
                .arg(white(85), white(95)));
    } else {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: white; border: 1px solid %1; "
                           "border-radius: 8px; font-weight: 600; padding: 0 6px; } "
                           "QPushButton:hover { background: %2; }")
                .arg(white(40), white(14)));
    }
    return button;
}

}  // namespace

SalesInsightCard::SalesInsightCard(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 20, 12, 20);
    column->setSpacing(12);

    // header
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* iconBox = new QLabel(this);
    iconBox->setFixedSize(34, 34);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(MaterialIcons::pixmap(QStringLiteral("bar_chart"), Qt::white, 20));
    iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px;").arg(white(14)));
    header->addWidget(iconBox);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new ElidedLabel(trKey("pos.insights.topSellingTitle"), this);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: 700; font-size: 14px; background: transparent;"));
    auto* subtitle = new ElidedLabel(trKey("pos.insights.topSellingSubtitle"), this);
    subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;").arg(white(70)));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // figures
    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    // Builds one figure block and returns its value label, which the caller keeps so that
    // setInsight can change the text later.
    auto statBlock = [this, figures](const char* labelKey, bool revenue) {
        auto* block = new QWidget(this);
        block->setAttribute(Qt::WA_StyledBackground);
        block->setObjectName(QStringLiteral("statBlock"));
        block->setStyleSheet(QStringLiteral("#statBlock { background: %1; border-radius: 10px; }").arg(white(8)));
        auto* inner = new QVBoxLayout(block);
        inner->setContentsMargins(10, 8, 10, 8);
        inner->setSpacing(2);
        auto* value = new QLabel(block);
        value->setStyleSheet(
            QStringLiteral("color: white; font-weight: 700; font-size: 16px; background: transparent;"));
        auto* label = new ElidedLabel(trKey(labelKey), block);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;").arg(white(70)));
        if (revenue) {
            // Today's revenue stays hidden with every other revenue figure until the unlock.
            const AppTextStyle mask = AppTextStyles::title().withWeight(700).withColor(Qt::white);
            // Only the wrapper goes into the layout; the returned pointer is still the inner
            // label, so setInsight writes to both figures in the same way.
            inner->addWidget(new AdminProtectedValue(value, AdminProtection::mask(), mask));
        } else {
            inner->addWidget(value);
        }
        inner->addWidget(label);
        figures->addWidget(block, 1);
        return value;
    };
    units_ = statBlock("pos.insights.unitsSoldToday", false);
    sales_ = statBlock("pos.insights.salesTodayExclVat", true);
    column->addLayout(figures);

    auto* heading = new ElidedLabel(trKey("pos.insights.topProductsHeading"), this);
    heading->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px; font-weight: 600; background: transparent;").arg(white(70)));
    column->addWidget(heading);

    topHost_ = new QWidget(this);
    topList_ = new QVBoxLayout(topHost_);
    topList_->setContentsMargins(0, 0, 0, 0);
    topList_->setSpacing(8);
    column->addWidget(topHost_);
    column->addStretch(1);

    // One above the other: side by side, a card this narrow cuts their labels.
    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(actionButton(trKey("pos.insights.viewAnalytics"), QStringLiteral("query_stats"), true, this), 1);
    actions->addWidget(actionButton(trKey("pos.insights.bestSellers"), QStringLiteral("star_outline"), false, this), 1);
    column->addLayout(actions);

    // Has to come last: setInsight uses units_, sales_, topList_ and topHost_, which have no value
    // before this constructor sets them. It also leaves the card in its empty state until real
    // figures arrive.
    setInsight(SalesInsight{});
}

void SalesInsightCard::setInsight(const SalesInsight& insight) {
    // Stored first, because unitsText, salesText and rebuildTopProducts read insight_ and not the
    // argument.
    insight_ = insight;
    units_->setText(unitsText());
    units_->setToolTip(units_->text());
    sales_->setText(salesText());
    sales_->setToolTip(sales_->text());
    rebuildTopProducts();
}

QString SalesInsightCard::unitsText() const { return CurrencyFormatter::formatNumber(insight_.unitsSold, 2); }

QString SalesInsightCard::salesText() const { return CurrencyFormatter::format(insight_.salesAmount); }

QStringList SalesInsightCard::topProductNames() const {
    QStringList names;
    for (const auto& product : insight_.topProducts) names << product.name;
    return names;
}

// Scales each row against the best seller, not against the total, so the leading bar is full:
// units 10, 5 and 0 give 1.0, 0.5 and 0.0. The result has one entry per product in the same order,
// which rebuildTopProducts relies on when it indexes both together.
std::vector<double> SalesInsightCard::barShares(const std::vector<TopSellingProduct>& products) {
    // Stays 0 for an empty list or when no product has positive units; the shares are then 0
    // instead of a division by zero. Next to a positive largest, a negative count clamps to 0.
    int largest = 0;
    for (const auto& product : products) largest = std::max(largest, product.units);
    std::vector<double> shares;
    for (const auto& product : products)
        shares.push_back(largest == 0 ? 0.0 : std::clamp(product.units / double(largest), 0.0, 1.0));
    return shares;
}

void SalesInsightCard::rebuildTopProducts() {
    // takeAt hands over the layout item, which does not own its widget, so both are deleted here;
    // it returns null once the layout is empty.
    while (QLayoutItem* item = topList_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (insight_.topProducts.empty()) {
        auto* none = new QLabel(trKey("pos.insights.noSalesToday"), topHost_);
        none->setWordWrap(true);
        none->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(white(70)));
        topList_->addWidget(none);
        return;
    }
    const auto shares = barShares(insight_.topProducts);
    for (std::size_t i = 0; i < insight_.topProducts.size(); ++i)
        topList_->addWidget(
            new TopSellingProductTile(static_cast<int>(i) + 1, insight_.topProducts[i], shares[i], topHost_));
}

void SalesInsightCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x0F1B3D));
    gradient.setColorAt(1, QColor(0x0041C8));
    painter.fillPath(shape, gradient);
    // The mark drawn next reaches past the card, and the clip cuts it off along the rounded edge.
    painter.setClipPath(shape);
    // The large mark overhangs the top corner by 26.
    const QRectF mark(QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 150 + 26, -26, 150, 150)));
    MaterialIcons::paint(painter, mark, QStringLiteral("insights"), QColor(255, 255, 255, 15), 150);
}

}  // namespace pos
