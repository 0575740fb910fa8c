#include "features/sale_history/presentation/tables/sale_row.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/wrap_layout.h"
#include "features/pos/data/models/sale_number.h"
#include "features/sale_history/presentation/tables/sale_table_columns.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace sale_history {

namespace {

QFont badgeFont() { return AppFonts::ui(11, 600); }

}  // namespace

PaymentBadge::PaymentBadge(PaymentMethod method, QWidget* parent)
    : PaintedLabel(paymentLabel(method), parent), method_(method) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PaymentBadge::sizeHint() const { return {QFontMetrics(badgeFont()).horizontalAdvance(label_) + 20, 22}; }

void PaymentBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeColors& colors = AppTheme::colors();
    QColor background = colors.successSoftBackground;
    QColor text = colors.successSoftForeground;
    if (method_ == PaymentMethod::card) {
        background = colors.infoContainer;
        text = colors.info;
    } else if (method_ == PaymentMethod::mixed) {
        background = colors.warningSoftBackground;
        text = colors.warningSoftForeground;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(badgeFont());
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, label_);
}

namespace {

QString statusText(const SaleModel& sale) {
    switch (sale.status) {
    case SaleStatus::cancelled: return trKey("sales.statusCancelled");
    case SaleStatus::refunded: return trKey("sales.statusRefunded");
    case SaleStatus::completed: break;
    }
    return trKey("sales.statusPartRefunded");
}

}  // namespace

SaleStatusMark::SaleStatusMark(const SaleModel& sale, QWidget* parent)
    : PaintedLabel(statusText(sale), parent), status_(sale.status) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SaleStatusMark::sizeHint() const { return {QFontMetrics(badgeFont()).horizontalAdvance(label_) + 20, 22}; }

void SaleStatusMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeColors& colors = AppTheme::colors();
    const bool cancelled = status_ == SaleStatus::cancelled;
    painter.setPen(Qt::NoPen);
    painter.setBrush(cancelled ? colors.errorContainer : colors.warningContainer);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(badgeFont());
    painter.setPen(cancelled ? colors.error : colors.warning);
    painter.drawText(rect(), Qt::AlignCenter, label_);
}

SaleRow::SaleRow(const SaleModel& sale, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), saleId_(sale.saleId), selected_(selected), onTap_(std::move(onTap)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    auto text = [this](const QString& value, const AppTextStyle& style) {
        auto* label = new AppLabel(value, style, this);
        label->setToolTipMode(AppLabel::ToolTipMode::whenElided);
        return label;
    };
    auto* id = text(pos::saleNumber(sale.saleId, sale.number), AppTextStyles::body().withWeight(700));
    id->setColor(selected ? ThemeColor(&AppThemeColors::primary) : ThemeColor(&AppThemeColors::onSurface));
    auto* date = text(formatSaleDate(sale.createdAt), AppTextStyles::body());
    items_ = text(countText(sale.items.size()), AppTextStyles::body());
    quantity_ = text(quantityText(sale.totalQuantity()), AppTextStyles::body());
    // A sale that no longer counts keeps its amount on record, struck through.
    const bool counted = sale.status == SaleStatus::completed;
    AppTextStyle totalStyle = AppTextStyles::body().withWeight(700);
    totalStyle.font.setStrikeOut(!counted);
    auto* totalText = text(CurrencyFormatter::format(sale.totalAmount), totalStyle);
    if (!counted) totalText->setColor(&AppThemeColors::onSurfaceVariant);
    AppTextStyle masked = AppTextStyles::body().withWeight(700);
    masked.color = AppTheme::colors().onSurfaceVariant;
    total_ = new AdminProtectedValue(totalText, AdminProtection::mask(), masked, Qt::AlignLeading, this);
    auto* payment = new QWidget(this);
    // The mark goes under the payment when both do not fit the column.
    auto* paymentRow = new WrapLayout(payment, 6, 4);
    paymentRow->setContentsMargins(0, 0, 0, 0);
    paymentRow->addWidget(new PaymentBadge(sale.paymentMethod, payment));
    if (!counted || sale.isPartRefunded()) {
        statusMark_ = new SaleStatusMark(sale, payment);
        paymentRow->addWidget(statusMark_);
    }
    cashier_ = text(Cashier::shown(sale.cashierName), AppTextStyles::body());
    QWidget* const cells[kSaleColumnCount] = {id, date, items_, quantity_, total_, payment, cashier_};
    addSaleCells(row, cells);
    // A row whose marks wrap is taller; the masked total stays on its middle.
    row->setAlignment(total_, Qt::AlignVCenter);
    chevron_ = new MaterialIconView(
        layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 16,
        selected ? ThemeColor(&AppThemeColors::primary) : ThemeColor(&AppThemeColors::cardBorder), this);
    chevron_->setFixedWidth(kChevronWidth);
    row->addWidget(chevron_);
}

void SaleRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Points into the details, which open on the reading direction's end.
    if (event->type() == QEvent::LayoutDirectionChange)
        chevron_->setIcon(layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left")
                                                               : QStringLiteral("chevron_right"));
}

void SaleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppThemeColors& colors = AppTheme::colors();
    if (selected_)
        painter.fillRect(rect(), colors.surfaceContainer);
    else if (hovered_)
        painter.fillRect(rect(), colors.surfaceContainerLow);
}

void SaleRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void SaleRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void SaleRow::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

}  // namespace sale_history
