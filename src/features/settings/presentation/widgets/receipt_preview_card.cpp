#include "features/settings/presentation/widgets/receipt_preview_card.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace settings {

DashedDivider::DashedDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<QPair<qreal, qreal>> DashedDivider::dashes(qreal width) {
    QList<QPair<qreal, qreal>> out;
    const int count = static_cast<int>(std::floor(width / 6));
    if (count <= 0) return out;
    const qreal dash = (width - count * 2.0) / count;
    for (int i = 0; i < count; ++i) out.append({i * (dash + 2), dash});
    return out;
}

void DashedDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = ThemeContext::colors(this).outlineVariant;
    for (const auto& [x, w] : dashes(width())) painter.fillRect(QRectF(x, 0, w, 1), color);
}

namespace {

QWidget* receiptLine(const QString& label, const QString& amount, bool emphasize = false) {
    auto* line = new QWidget;
    const AppTextStyle style = AppTextStyles::mono().withSize(13).withWeight(emphasize ? 700 : 400);
    auto* left = new AppLabel(label, style);
    auto* right = new AppLabel(amount, style);
    left->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    right->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(8);
    row->addWidget(left, 1);
    row->addWidget(right, 0);
    return line;
}

}  // namespace

qreal ReceiptPreviewCard::paperWidth(int widthMm) { return std::clamp(widthMm * 2.6, 180.0, 320.0); }

ReceiptPreviewCard::ReceiptPreviewCard(ReceiptSettings receipt, QWidget* parent)
    : QWidget(parent),
      paper_(new DecoratedBox([](const DecoratedBox& box) {
          const AppThemeColors& c = ThemeContext::colors(&box);
          BoxDecoration d;
          d.fill = c.surface;
          d.border = c.outlineVariant;
          d.radii = CornerRadii::all(8);
          d.shadows = {BoxShadow{withOpacity(c.onSurface, 0.06), QPointF(0, 2), 6}};
          return d;
      })),
      logo_(new MaterialIconView(QStringLiteral("inventory_2"), 24, AppThemeColors::Role(&AppThemeColors::primary))),
      header_(new AppLabel(QString(), AppTextStyles::bodySmall().withWeight(700))),
      footer_(new AppLabel(QString(), AppTextStyles::bodySmall())),
      taxLine_(receiptLine(trKey("settings.receipt.previewTaxLabel"), QStringLiteral("92.40"))),
      cashier_(new AppLabel(QString(), AppTextStyles::bodySmall())) {
    header_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    header_->setAlignment(Qt::AlignHCenter);
    header_->setMaxLines(2);
    footer_->setColor(AppThemeColors::Role(&AppThemeColors::outline));
    footer_->setAlignment(Qt::AlignHCenter);
    footer_->setMaxLines(2);
    cashier_->setColor(AppThemeColors::Role(&AppThemeColors::outline));
    cashier_->setText(
        trKey("settings.receipt.previewCashierLabel", {{"name", trKey("settings.receipt.previewCashierSample")}}));

    auto* column = new QVBoxLayout(paper_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    column->addWidget(logo_, 0, Qt::AlignHCenter);
    column->addWidget(header_);
    column->addWidget(new DashedDivider);
    column->addWidget(receiptLine(trKey("settings.receipt.previewItem1"), QStringLiteral("540.00")));
    column->addWidget(receiptLine(trKey("settings.receipt.previewItem2"), QStringLiteral("120.00")));
    column->addWidget(new DashedDivider);
    column->addWidget(receiptLine(trKey("settings.receipt.previewSubtotalLabel"), QStringLiteral("660.00")));
    column->addWidget(taxLine_);
    column->addWidget(receiptLine(trKey("settings.receipt.previewTotalLabel"), QStringLiteral("752.40"), true));
    column->addWidget(cashier_);
    column->addWidget(new DashedDivider);
    column->addWidget(footer_);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    outer->addWidget(paper_, 0, Qt::AlignTop);
    outer->addStretch(1);
    setReceipt(receipt);
}

void ReceiptPreviewCard::setReceipt(const ReceiptSettings& receipt) {
    // The paper's own width; the box keeps room for its shadow around it.
    const QMargins shadow = paper_->contentsMargins();
    paper_->setFixedWidth(static_cast<int>(std::round(paperWidth(receipt.widthMm))) + shadow.left() + shadow.right());
    logo_->setVisible(receipt.showLogo);
    // An empty text still keeps its line.
    header_->setText(receipt.header.isEmpty() ? QStringLiteral(" ") : receipt.header);
    footer_->setText(receipt.footer.isEmpty() ? QStringLiteral(" ") : receipt.footer);
    taxLine_->setVisible(receipt.showTax);
    cashier_->setVisible(receipt.showCashier);
}

}  // namespace settings
