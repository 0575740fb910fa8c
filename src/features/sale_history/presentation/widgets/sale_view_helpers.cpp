#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/components/desktop_detail_dialog.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"

#include <QFrame>
#include <QLayout>
#include <QLocale>
#include <QPainter>

namespace sale_history {

QString formatSaleDate(const QDateTime& time) { return DateTimeFormat::dateTime(time); }

QString countText(qint64 count) { return CurrencyFormatter::formatNumber(double(count), 0); }

QString quantityText(double quantity) { return CurrencyFormatter::formatNumber(quantity, 3); }

BoxDecoration cardDecoration(const QWidget* context) {
    AppDecorations::CardOptions options;
    options.context = context;
    return AppDecorations::card(options);
}

QString paymentLabel(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::cash: return trKey("sales.paymentCash");
    case PaymentMethod::card: return trKey("sales.paymentCard");
    case PaymentMethod::mixed: return trKey("sales.paymentMixed");
    }
    return {};
}

namespace {
class Divider : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::colors().divider);
    }
};
}  // namespace

QFrame* horizontalDivider(QWidget* parent) {
    auto* line = new Divider(parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

}  // namespace sale_history

#include "core/theme/app_text_styles.h"
#include "core/theme/material_icons.h"

#include <QEvent>
#include <QFontMetrics>

namespace sale_history {

TextActionButton::TextActionButton(const QString& icon, const QString& label, const ThemeColor& color, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(color) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextActionButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize TextActionButton::sizeHint() const {
    const int textWidth = QFontMetrics(AppTextStyles::button().font).horizontalAdvance(text());
    return {textWidth + (icon_.isEmpty() ? 0 : 24) + 24, 40};
}

void TextActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QColor color = enabled ? color_.resolve() : withOpacity(AppTheme::colors().onSurfaceVariant, 0.6);
    const bool highlighted = enabled && (underMouse() || isDown());
    if (highlighted || border_.isValid()) {
        const QColor border = enabled ? border_.resolve() : AppTheme::colors().outlineVariant;
        painter.setPen(border_.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
        painter.setBrush(highlighted ? withOpacity(color, isDown() ? 0.16 : 0.08) : QColor(Qt::transparent));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect area = rect().adjusted(12, 0, -12, 0);
    if (!icon_.isEmpty()) {
        const QRect iconRect(rtl ? area.right() - 17 : area.left(), (height() - 18) / 2, 18, 18);
        MaterialIcons::paint(painter, iconRect, icon_, color, 18);
        if (rtl)
            area.setRight(area.right() - 24);
        else
            area.setLeft(area.left() + 24);
    }
    painter.setFont(AppTextStyles::button().font);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

QWidget* protectedAmount(AppLabel* amount, Qt::Alignment alignment) {
    AppTextStyle masked = amount->textStyle();
    masked.color = AppTheme::colors().onSurfaceVariant;
    auto* value = new AdminProtectedValue(amount, AdminProtection::mask(), masked, alignment);
    value->setSizePolicy(amount->sizePolicy());
    return value;
}

DesktopDetailFieldRow* protectedAmountRow(DesktopDetailFieldRow* row) {
    AppLabel* amount = row->valueLabel();
    // The value keeps its place in the row's layout: a stand-in holds it while the label moves
    // into its protection.
    QWidget standIn;
    delete row->layout()->replaceWidget(amount, &standIn);
    QWidget* value = protectedAmount(amount);
    delete row->layout()->replaceWidget(&standIn, value);
    return row;
}

}  // namespace sale_history
