/*
 * Arranges figure cards in a grid whose column count follows the width. setCards builds one panel
 * per entry as a direct child, without a Qt layout, so place works out the geometry by hand. The
 * same arithmetic serves for measuring and for moving: heightForWidth only asks for the height,
 * while setCards and resizeEvent also apply the positions. This keeps the reported height in step
 * with what is drawn.
 */
#include "features/reports/presentation/widgets/report_summary_cards.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/widgets/report_panel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/material_icons.h"

namespace reports {

namespace {

constexpr int kGap = 12;

AppTextStyle valueStyle() { return AppTextStyles::largeTitle().withWeight(600); }

// A 28 × 28 badge: the accent at 12 % behind the icon in the accent.
class Badge : public QWidget {
public:
    Badge(QString icon, ThemeColor color, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), color_(color) {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor c = color_.resolve(ThemeContext::colors(this));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(c, 0.12));
        painter.drawRoundedRect(rect(), 6, 6);
        MaterialIcons::paint(painter, rect(), icon_, c, 16);
    }

private:
    QString icon_;
    ThemeColor color_;
};

QWidget* buildCard(const ReportSummaryCardData& data, QWidget* parent) {
    auto* panel = makeReportPanel(parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    auto* label = new AppLabel(data.label.toUpper(), AppTextStyles::caption(), panel);
    label->setColor(&AppThemeColors::onSurfaceVariant);
    label->setObjectName(QStringLiteral("cardLabel"));
    top->addWidget(label, 1);
    if (!data.icon.isEmpty()) {
        top->addWidget(
            new Badge(data.icon, data.accent.value_or(ThemeColor(&AppThemeColors::onSurfaceVariant)), panel));
    } else {
        // Reserves the badge's width, and with the strut its height, so that labels and values
        // line up between cards with and without an icon.
        top->addSpacing(28);
        top->addStrut(28);
    }
    column->addLayout(top);
    auto* value = new AppLabel(data.value, valueStyle(), panel);
    value->setObjectName(QStringLiteral("cardValue"));
    value->setColor(data.accent.value_or(ThemeColor(&AppThemeColors::onSurface)));
    if (data.isProtected) {
        AppTextStyle masked = valueStyle().withColor(AppThemeColors::light().onSurfaceMuted);
        // The guard is given the value label and goes into the column in its place. The masked
        // style carries a concrete colour from the light theme; the next line gives the
        // placeholder a theme reference instead.
        auto* guard = new AdminProtectedValue(value, QStringLiteral("••••••"), masked, Qt::AlignLeft, panel);
        guard->placeholderLabel()->setColor(&AppThemeColors::onSurfaceMuted);
        column->addWidget(guard);
    } else {
        column->addWidget(value);
    }
    return panel;
}

}  // namespace

ReportSummaryCards::ReportSummaryCards(std::vector<ReportSummaryCardData> cards, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCards(std::move(cards));
}

void ReportSummaryCards::setCards(std::vector<ReportSummaryCardData> cards) {
    // The cards are deleted at once, so pointers obtained earlier from cardWidgets are dangling
    // after this call.
    qDeleteAll(widgets_);
    widgets_.clear();
    cards_ = std::move(cards);
    for (const ReportSummaryCardData& data : cards_) {
        QWidget* card = buildCard(data, this);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
        widgets_.append(card);
    }
    // Placed here because new cards at an unchanged size bring no resize event; updateGeometry
    // then tells the parent layout that the height may differ.
    place(width(), true);
    updateGeometry();
}

// There is no three-column step: 899 gives 1, 900 gives 2, 1279 still 2 and 1280 gives 4.
int ReportSummaryCards::columnsForWidth(int width) {
    if (width < 900) return 1;
    if (width < 1280) return 2;
    return 4;
}

int ReportSummaryCards::place(int width, bool apply) const {
    if (widgets_.isEmpty()) return 0;
    const int columns = columnsForWidth(width);
    const double cardWidth = (width - (columns - 1) * kGap) / double(columns);
    int y = 0;
    for (int start = 0; start < widgets_.size(); start += columns) {
        int lineHeight = 0;
        for (int i = start; i < qMin<int>(start + columns, widgets_.size()); ++i) {
            lineHeight = qMax(lineHeight, widgets_[i]->sizeHint().height());
        }
        if (apply) {
            for (int i = start; i < qMin<int>(start + columns, widgets_.size()); ++i) {
                const int col = i - start;
                int x = qRound(col * (cardWidth + kGap));
                // Both edges are rounded and subtracted, so fractions do not add up along the
                // line. At 1301 px the four cards are 316.25 wide and start at 0, 328, 657 and 985
                // with widths 316, 317, 316 and 316, ending exactly at 1301 with gaps of 12.
                const int w = qRound((col + 1) * (cardWidth + kGap) - kGap) - x;
                if (layoutDirection() == Qt::RightToLeft) x = width - x - w;
                widgets_[i]->setGeometry(x, y, w, lineHeight);
            }
        }
        y += lineHeight + kGap;
    }
    // Takes off the gap added after the last line; the early return for no cards keeps this from
    // giving -12.
    return y - kGap;
}

int ReportSummaryCards::heightForWidth(int width) const { return place(width, false); }

// Before the widget has a width, the height is worked out for an assumed 600 px, which means one
// column.
QSize ReportSummaryCards::sizeHint() const { return {600, heightForWidth(width() > 0 ? width() : 600)}; }

void ReportSummaryCards::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width(), true);
}

}  // namespace reports
