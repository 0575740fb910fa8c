#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/format/currency_formatter.h"
#include "core/localization/bidi_text.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/icon_badge.h"
#include "features/pos/data/models/sale_number.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace sale_history {

namespace {

// The card is white in both themes, as every confirmation is.
const QColor kText = QColor::fromRgba(0xFF1B1B1F);
const QColor kMuted = QColor::fromRgba(0xFF434656);
constexpr int kMaxReasonLength = 200;

AppLabel* cardText(const QString& text, const AppTextStyle& style, const QColor& color, QWidget* parent) {
    auto* label = new AppLabel(text, style, parent);
    label->setColor(color);
    label->setToolTipMode(AppLabel::ToolTipMode::whenElided);
    return label;
}

// An amount, or the mask while the administrator lock is on, as the history shows them.
QString figure(double amount) {
    return AdminProtection::revealed() ? CurrencyFormatter::format(amount) : AdminProtection::mask();
}

}  // namespace

SaleRefundDialog::SaleRefundDialog(const SaleModel& sale, QWidget* parent, bool soldWithTaxInvoice)
    : AppDialog(parent), sale_(sale) {
    setInsets(QMargins(40, 60, 40, 60));
    setMinCardWidth(420);
    setMaxCardWidth(520);
    setCardDecoration([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = Qt::white;
        d.radii = CornerRadii::all(12);
        return d;
    });
    const AppThemeColors& colors = AppThemeColors::light();  // the card is white in both themes

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(makeIconBadge(QStringLiteral("undo"), colors.errorContainer, ThemeColor(colors.error), 36, 18, 8),
                    0, Qt::AlignVCenter);
    auto* title = cardText(trKey("sales.refund.action"), AppTextStyles::title(), kText, card());
    head->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(head);

    column->addSpacing(16);
    message_ = cardText(QString(), AppTextStyles::body(), kMuted, card());
    message_->setMaxLines(0);
    column->addWidget(message_);

    column->addSpacing(12);
    everything_ = AppConfirmDialog::makeButton(trKey("sales.refund.everything"), Qt::transparent, colors.primary,
                                               AppTheme::current().buttons.outlinedBorder, QColor(0, 0, 0, 14), card());
    everything_->setObjectName(QStringLiteral("refundEverything"));
    column->addWidget(everything_, 0, Qt::AlignLeading);

    column->addSpacing(16);
    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(12);
    lines->setVerticalSpacing(10);
    lines->setColumnStretch(0, 1);
    // The card's own colours, whatever the theme around it.
    QPalette spinColours = palette();
    spinColours.setColor(QPalette::Base, Qt::white);
    spinColours.setColor(QPalette::Window, Qt::white);
    spinColours.setColor(QPalette::Button, QColor::fromRgba(0xFFF1F1F5));
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        spinColours.setColor(role, kText);
    for (int i = 0; i < sale.items.size(); ++i) {
        const SaleItemModel& item = sale.items[i];
        auto* name = cardText(item.product.name, AppTextStyles::body().withWeight(600), kText, card());
        auto* price = cardText(QString(), AppTextStyles::bodySmall(), kMuted, card());
        lineTexts_ << price;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(name);
        texts->addWidget(price);
        lines->addLayout(texts, i, 0);
        auto* quantity = new QSpinBox(card());
        // Whole units are given back; a weighed line's fraction stays with the sale.
        const int units = static_cast<int>(std::floor(item.quantity));
        quantity->setRange(0, units);
        quantity->setValue(0);
        quantity->setAccessibleName(trKey("sales.refund.quantityFor", {{QStringLiteral("name"), item.product.name}}));
        quantity->setPalette(spinColours);
        quantity->setMinimumWidth(72);
        connect(quantity, &QSpinBox::valueChanged, this, [this] { update(); });
        quantities_ << quantity;
        lines->addWidget(quantity, i, 1, Qt::AlignVCenter);
    }
    column->addLayout(lines);

    column->addSpacing(16);
    reasonRequired_ = soldWithTaxInvoice || EffectiveSettings::current().issueTaxInvoices;
    column->addWidget(cardText(trKey(reasonRequired_ ? "sales.refund.reasonRequired" : "sales.refund.reason"),
                               AppTextStyles::bodySmall().withWeight(600), kText, card()));
    column->addSpacing(6);
    reason_ = new QLineEdit(card());
    reason_->setObjectName(QStringLiteral("refundReason"));
    reason_->setPlaceholderText(trKey("sales.refund.reasonHint"));
    reason_->setAccessibleName(trKey("sales.refund.reason"));
    reason_->setMaxLength(kMaxReasonLength);
    // The theme styles line edits; the card keeps its own light colours in both themes.
    reason_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFFFF; color: #1B1B1F; border: 1px solid #C4C6D0; "
                                          "border-radius: 6px; padding: 6px 10px; }"
                                          "QLineEdit:focus { border: 2px solid #0B57D0; }"));
    reason_->setMinimumHeight(36);
    connect(reason_, &QLineEdit::textChanged, this, [this] { update(); });
    column->addWidget(reason_);

    column->addSpacing(16);
    amount_ = cardText(QString(), AppTextStyles::body().withWeight(700), kText, card());
    column->addWidget(amount_);
    error_ = cardText(QString(), AppTextStyles::bodySmall().withWeight(600), colors.error, card());
    error_->setObjectName(QStringLiteral("refundError"));
    error_->setMaxLines(0);
    error_->hide();
    column->addWidget(error_);

    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    cancel_ = AppConfirmDialog::makeButton(trKey("common.cancel"), Qt::transparent, Qt::black,
                                           AppTheme::current().buttons.outlinedBorder, QColor(0, 0, 0, 14), card());
    confirm_ = AppConfirmDialog::makeButton(trKey("sales.refund.confirmAction"), colors.error, Qt::white, QColor(),
                                            lerpColor(colors.error, Qt::white, 0.08), card());
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(confirm_, &QPushButton::clicked, this, &SaleRefundDialog::confirm);
    connect(everything_, &QPushButton::clicked, this, [this] {
        for (QSpinBox* quantity : std::as_const(quantities_)) quantity->setValue(quantity->maximum());
    });
    showAmounts();
    AdminProtection::watch(this, [this] { showAmounts(); });
}

void SaleRefundDialog::showAmounts() {
    // The number the history and the receipt show, kept left to right inside Arabic.
    const QString number = BidiText::leftToRight(pos::saleNumber(sale_.saleId, sale_.number));
    message_->setText(trKey("sales.refund.choose",
                            {{QStringLiteral("id"), number}, {QStringLiteral("total"), figure(sale_.totalAmount)}}));
    for (int i = 0; i < lineTexts_.size(); ++i) {
        const SaleItemModel& item = sale_.items[i];
        lineTexts_[i]->setText(
            trKey("sales.refund.lineSold", {{QStringLiteral("quantity"), quantityText(item.quantity)},
                                            {QStringLiteral("price"), figure(item.sellingPrice)}}));
    }
    update();
}

QList<SaleRefundPart> SaleRefundDialog::parts() const {
    QList<SaleRefundPart> out;
    for (int i = 0; i < quantities_.size(); ++i)
        if (const int units = quantities_[i]->value(); units > 0) out.append({sale_.items[i].saleItemId, units});
    return out;
}

bool SaleRefundDialog::refundsEverything() const {
    for (int i = 0; i < quantities_.size(); ++i)
        if (quantities_[i]->value() < sale_.items[i].quantity) return false;
    return true;
}

double SaleRefundDialog::refundAmount() const {
    if (refundsEverything()) return sale_.totalAmount;
    double held = 0, heldValue = 0, given = 0, givenValue = 0;
    for (int i = 0; i < quantities_.size(); ++i) {
        const SaleItemModel& item = sale_.items[i];
        held += item.quantity;
        heldValue += item.quantity * item.sellingPrice;
        given += quantities_[i]->value();
        givenValue += quantities_[i]->value() * item.sellingPrice;
    }
    // As the refund takes its share of the amounts (tax included).
    const double share = heldValue > 0 ? givenValue / heldValue : held > 0 ? given / held : 0;
    return sale_.totalAmount * share;
}

QString SaleRefundDialog::reason() const { return reason_->text().trimmed(); }

void SaleRefundDialog::update() {
    const bool any = !parts().isEmpty();
    confirm_->setEnabled(any);
    bool everything = true;
    for (const QSpinBox* quantity : std::as_const(quantities_))
        everything = everything && quantity->value() == quantity->maximum();
    everything_->setEnabled(!everything);
    // Nothing chosen is not a mistake: the confirm button waits, and no amount shows yet.
    amount_->setText(any ? trKey("sales.refund.amount", {{QStringLiteral("amount"), figure(refundAmount())}})
                         : QString());
    // An error stays only while what it names is still wrong.
    if (!error_->isHidden() && (!reasonRequired_ || !reason().isEmpty())) error_->hide();
}

void SaleRefundDialog::confirm() {
    if (!confirm_->isEnabled()) return;
    if (reasonRequired_ && reason().isEmpty()) {
        error_->setText(trKey("sales.refund.reasonMissing"));
        error_->show();
        reason_->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

}  // namespace sale_history
