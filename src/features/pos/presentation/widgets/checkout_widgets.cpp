#include "features/pos/presentation/widgets/checkout_widgets.h"

#include "core/dialogs/dialog_utils.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_button.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

// ---- order summary ----

OrderSummary::OrderSummary(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    AppTheme::onChange(this, [this] { rebuild(); });
    CurrencyFormatter::onChange(this, [this] { rebuild(); });
    rebuild();
}

void OrderSummary::setTotals(const SaleTotals& totals) {
    if (built_ && totals == totals_) return;
    const bool sameRows = built_ && totals.taxEnabled == totals_.taxEnabled &&
                          std::round(totals.taxPercentage) == std::round(totals_.taxPercentage);
    totals_ = totals;
    if (!sameRows) {
        rebuild();
        return;
    }
    // A scan changes the amounts only: the rows keep their widgets, so the cart's panel is
    // neither laid out nor painted again around them.
    const QList<QString> amounts = amountTexts();
    for (qsizetype i = 0; i < amounts.size() && i < amounts_.size(); ++i) amounts_[i]->setText(amounts[i]);
}

QList<QString> OrderSummary::amountTexts() const {
    QList<QString> amounts{CurrencyFormatter::format(totals_.subtotal),
                           // The discount is always zero and is shown negated, as a deduction.
                           CurrencyFormatter::format(-totals_.discountAmount)};
    if (totals_.taxEnabled) amounts << CurrencyFormatter::format(totals_.taxAmount);
    amounts << CurrencyFormatter::format(totals_.totalAmount);
    return amounts;
}

void OrderSummary::setCompact(bool compact) {
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->setContentsMargins(14, compact ? 6 : 12, 14, compact ? 6 : 12);
    grid->setVerticalSpacing(compact ? 2 : 6);
}

QList<QPair<QString, QString>> OrderSummary::rowTexts() const {
    QList<QPair<QString, QString>> rows;
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int r = 0; r < grid->rowCount(); ++r) {
        auto* label =
            grid->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget()) : nullptr;
        auto* value =
            grid->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 1)->widget()) : nullptr;
        if (label && value) rows.append({label->text(), value->text()});
    }
    return rows;
}

void OrderSummary::rebuild() {
    built_ = true;
    amounts_.clear();
    auto* grid = static_cast<QGridLayout*>(layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& colors = PosThemeContext::posColors(this);
    const QList<QString> amounts = amountTexts();
    int row = 0;
    auto addRow = [&](const QString& label, bool payable) {
        auto* left = new QLabel(label, this);
        auto* right = new QLabel(amounts.value(row), this);
        right->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        if (payable) {
            left->setStyleSheet(
                QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(css(colors.textPrimary)));
            right->setStyleSheet(
                QStringLiteral("color: %1; font-weight: 800; font-size: 20px;").arg(css(colors.accent)));
        } else {
            left->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.textSecondary)));
            right->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(css(colors.textPrimary)));
        }
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        amounts_ << right;
        ++row;
    };
    addRow(trKey("pos.summary.subtotal"), false);
    addRow(trKey("pos.summary.discount"), false);
    if (totals_.taxEnabled) {
        const QString percent = QString::number(static_cast<long long>(std::round(totals_.taxPercentage)));
        addRow(trKey("pos.summary.taxLabel", {{QStringLiteral("percent"), percent}}), false);
    }
    addRow(trKey("pos.summary.totalPayable"), true);
    update();
}

void OrderSummary::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, PosThemeContext::posColors(this).accentSoft);
}

// ---- payment choice ----

namespace {

QPushButton* paymentTile(const QString& text, QWidget* parent) {
    auto* tile = new QPushButton(text, parent);
    tile->setCheckable(true);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(48);
    return tile;
}

}  // namespace

PaymentButtons::PaymentButtons(std::function<void(PaymentMethod)> onChoose, QWidget* parent)
    : QWidget(parent), onChoose_(std::move(onChoose)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    cash_ = paymentTile(trKey("pos.payment.cash"), this);
    card_ = paymentTile(trKey("pos.payment.card"), this);
    tiles->addWidget(cash_, 1);
    tiles->addWidget(card_, 1);
    column->addLayout(tiles);
    auto* more = new QHBoxLayout;
    more->setSpacing(10);
    auto* split = new QPushButton(trKey("pos.payment.splitPay"), this);
    split->setProperty("posIcon", QStringLiteral("call_split"));
    auto* print = new QPushButton(this);
    print->setProperty("posIcon", QStringLiteral("print"));
    print->setFixedWidth(56);
    for (auto* button : {split, print}) {
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        extras_ << button;
    }
    more->addWidget(split, 1);
    more->addWidget(print);
    column->addLayout(more);
    connect(cash_, &QAbstractButton::clicked, this, [this] {
        setChosen(PaymentMethod::cash);
        if (onChoose_) onChoose_(PaymentMethod::cash);
    });
    connect(card_, &QAbstractButton::clicked, this, [this] {
        setChosen(PaymentMethod::card);
        if (onChoose_) onChoose_(PaymentMethod::card);
    });
    setChosen(PaymentMethod::cash);
    setReceiptReady(false);
    AppTheme::onChange(this, [this] { restyle(); });
}

void PaymentButtons::setReceiptReady(bool ready) {
    QAbstractButton* print = printButton();
    print->setEnabled(ready);
    print->setToolTip(trKey(ready ? "pos.completed.printReceipt" : "pos.cart.noReceiptYet"));
}

void PaymentButtons::setCompact(bool compact) {
    layout()->setSpacing(compact ? 6 : 8);
    for (QAbstractButton* tile : {cash_, card_}) tile->setMinimumHeight(compact ? 40 : 48);
    for (QAbstractButton* button : extras_) button->setMinimumHeight(compact ? 34 : 40);
}

QAbstractButton* PaymentButtons::tile(PaymentMethod method) const {
    return method == PaymentMethod::card ? card_ : method == PaymentMethod::cash ? cash_ : nullptr;
}

void PaymentButtons::setChosen(PaymentMethod method) {
    // Every cart change hands the method again; styling the tiles anew costs a scan a relayout.
    if (styled_ && method == chosen_) return;
    chosen_ = method;
    restyle();
}

void PaymentButtons::restyle() {
    styled_ = true;
    const auto& colors = PosThemeContext::posColors(this);
    auto style = [&](QAbstractButton* tile, const QString& icon, bool chosen) {
        tile->setChecked(chosen);
        const QColor fore = chosen ? colors.onAccent : colors.accent;
        tile->setIcon(MaterialIcons::icon(icon, fore, 20));
        tile->setStyleSheet(
            chosen ? QStringLiteral(
                         "QPushButton { background: %1; color: %2; border: 1.5px solid %1; border-radius: 12px; "
                         "font-weight: 700; }")
                         .arg(css(colors.accent), css(colors.onAccent))
                   : QStringLiteral(
                         "QPushButton { background: %1; color: %2; border: 1.5px solid %3; border-radius: 12px; "
                         "font-weight: 700; } QPushButton:hover { background: %4; }")
                         .arg(css(colors.surface), css(colors.accent), css(colors.border), css(colors.accentSoft)));
    };
    style(cash_, QStringLiteral("payments"), chosen_ == PaymentMethod::cash);
    style(card_, QStringLiteral("credit_card"), chosen_ == PaymentMethod::card);
    for (auto* button : extras_) {
        // A disabled button looks it: its icon and text fade to the muted colour.
        const QString name = button->property("posIcon").toString();
        QIcon icon = MaterialIcons::icon(name, colors.textPrimary, 18);
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(MaterialIcons::pixmap(name, withOpacity(colors.textMuted, 0.6), 18, ratio), QIcon::Disabled);
        button->setIcon(icon);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                           "border-radius: 10px; font-weight: 600; } QPushButton:hover { background: %3; } "
                           "QPushButton:disabled { color: %4; border-style: dashed; }")
                .arg(css(colors.textPrimary), css(colors.border), css(colors.surfaceHover), css(colors.textMuted)));
    }
}

// ---- complete-sale control ----

CompleteSaleButton::CompleteSaleButton(std::function<void(std::optional<double>)> onComplete, QWidget* parent)
    : QAbstractButton(parent), onComplete_(std::move(onComplete)) {
    setFixedHeight(56);
    setText(trKey("pos.checkout.completeSale"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isEnabled()) _showConfirmDialog();
    });
    AppTheme::onChange(this, [this] { update(); });
}

void CompleteSaleButton::setSale(double total, qint64 itemCount, const QString& customerLabel,
                                 PaymentMethod paymentMethod, bool enabled) {
    if (total == total_ && itemCount == itemCount_ && customerLabel == customerLabel_ &&
        paymentMethod == paymentMethod_ && enabled != testAttribute(Qt::WA_ForceDisabled))
        return;
    total_ = total;
    itemCount_ = itemCount;
    customerLabel_ = customerLabel;
    paymentMethod_ = paymentMethod;
    if (enabled == testAttribute(Qt::WA_ForceDisabled)) {  // its own setting, not a disabled parent's
        setEnabled(enabled);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    if (!enabled) hovered_ = pressed_ = false;
    update();
}

QString CompleteSaleButton::_paymentLabel(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::cash: return trKey("pos.payment.cash");
    case PaymentMethod::card: return trKey("pos.payment.card");
    case PaymentMethod::mixed: return trKey("receipt.paymentSplit");
    default: return trKey("pos.checkout.notSelected");
    }
}

QCoro::Task<> CompleteSaleButton::_showConfirmDialog() {
    if (dialogOpen_) co_return;
    dialogOpen_ = true;
    QPointer<CompleteSaleButton> self(this);
    auto* dialog = new CompleteSaleDialog(customerLabel_, itemCount_, _paymentLabel(paymentMethod_), total_, window(),
                                          paymentMethod_ == PaymentMethod::cash);
    QPointer<CompleteSaleDialog> answeredDialog(dialog);
    auto answered = awaitDialog(dialog);
    const int code = co_await answered;
    // Its deletion is only queued yet.
    const std::optional<double> tendered = answeredDialog ? answeredDialog->tendered() : std::nullopt;
    if (!self) co_return;
    dialogOpen_ = false;
    if (code == QDialog::Accepted && onComplete_) onComplete_(tendered);
}

void CompleteSaleButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (isEnabled()) hovered_ = true;
    update();
}

void CompleteSaleButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = pressed_ = false;
    update();
}

void CompleteSaleButton::mousePressEvent(QMouseEvent* event) {
    if (isEnabled()) pressed_ = true;
    update();
    QAbstractButton::mousePressEvent(event);
}

void CompleteSaleButton::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

void CompleteSaleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = PosThemeContext::posColors(this);
    QRectF bar = QRectF(rect()).adjusted(2, 2, -2, -6);
    if (pressed_) {
        const QPointF centre = bar.center();
        painter.translate(centre);
        painter.scale(0.985, 0.985);
        painter.translate(-centre);
    }
    const bool enabled = isEnabled();
    if (enabled && !pressed_) {
        QColor shadow = colors.accent;
        shadow.setAlpha(72);
        QPainterPath glow;
        glow.addRoundedRect(bar.translated(0, 4), 14, 14);
        painter.fillPath(glow, shadow);
    }
    QPainterPath shape;
    shape.addRoundedRect(bar, 14, 14);
    painter.fillPath(shape, !enabled ? colors.border : (hovered_ || pressed_) ? colors.accentPressed : colors.accent);
    const QColor fore = enabled ? colors.onAccent : colors.textMuted;
    QFont font = this->font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal total = 22 + 10 + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal start = bar.center().x() - total / 2;
    const QRectF iconRect(rtl ? start + total - 22 : start, bar.center().y() - 11, 22, 22);
    const QRectF textRect(rtl ? start : start + 32, bar.top(), textWidth + 1, bar.height());
    MaterialIcons::paint(painter, iconRect, QStringLiteral("shopping_cart_checkout"), fore, 22);
    painter.setPen(fore);
    painter.drawText(textRect, Qt::AlignCenter, text());
}

// ---- confirmation ----

CompleteSaleDialog::CompleteSaleDialog(const QString& customerLabel, qint64 itemCount, const QString& paymentLabel,
                                       double total, QWidget* parent, bool cash)
    : QDialog(parent) {
    setModal(true);
    setWindowTitle(trKey("pos.checkout.completeSale"));
    setMaximumWidth(400);
    setMinimumWidth(360);
    const auto& colors = PosThemeContext::posColors(this);
    setObjectName(QStringLiteral("completeSaleDialog"));
    setStyleSheet(QStringLiteral("#completeSaleDialog { background: %1; }").arg(css(colors.surface)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("shopping_cart_checkout"), colors.accent, 22));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(css(colors.accentSoft)));
    head->addWidget(icon);
    auto* title = new QLabel(trKey("pos.checkout.completeSale"), this);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 18px;").arg(css(colors.textPrimary)));
    head->addWidget(title, 1);
    column->addLayout(head);

    auto* message = new QLabel(trKey("pos.checkout.confirmMessage"), this);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.textSecondary)));
    column->addWidget(message);

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("saleDetails"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#saleDetails { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(css(colors.surfaceHover), css(colors.border)));
    auto* details = new QVBoxLayout(box);
    details->setContentsMargins(14, 12, 14, 12);
    details->setSpacing(8);
    auto addRow = [&](const QString& label, const QString& value, bool total) {
        auto* row = new QHBoxLayout;
        auto* left = new QLabel(label, box);
        auto* right = new QLabel(value, box);
        right->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        left->setStyleSheet(
            total ? QStringLiteral("color: %1; font-weight: 700; font-size: 15px; background: transparent;")
                        .arg(css(colors.textPrimary))
                  : QStringLiteral("color: %1; background: transparent;").arg(css(colors.textSecondary)));
        right->setStyleSheet(
            total
                ? QStringLiteral("color: %1; font-weight: 800; font-size: 18px; background: transparent;")
                      .arg(css(colors.accent))
                : QStringLiteral("color: %1; font-weight: 600; background: transparent;").arg(css(colors.textPrimary)));
        row->addWidget(left, 1);
        row->addWidget(right);
        details->addLayout(row);
        rows_.append({label, value});
    };
    addRow(trKey("pos.checkout.customerLabel"), customerLabel, false);
    addRow(trKey("pos.checkout.itemsLabel"), QString::number(itemCount), false);
    addRow(trKey("pos.checkout.paymentMethodLabel"), paymentLabel, false);
    auto* divider = new QWidget(box);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(colors.border)));
    details->addWidget(divider);
    addRow(trKey("pos.checkout.totalAmountLabel"), CurrencyFormatter::format(total), true);
    column->addWidget(box);
    if (cash) {
        cash_ = new CashTendered(total, this);
        column->addWidget(cash_);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* cancel = new SecondaryButton(trKey("common.cancel"), [this] { reject(); });
    auto* confirm = new PrimaryButton(trKey("pos.checkout.confirmSale"), [this] { accept(); });
    cancel_ = cancel;
    confirm_ = confirm;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
    if (cash_) {
        connect(cash_, &CashTendered::changed, this, [this] { confirm_->setEnabled(cash_->isValid()); });
        cash_->field()->setFocus();
    } else {
        confirm_->setFocus();  // not cancel, the first in the tab order
    }
}

void CompleteSaleDialog::keyPressEvent(QKeyEvent* event) {
    if (!answerOnReturn(event, confirm_, cancel_)) QDialog::keyPressEvent(event);
}

bool CompleteSaleDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // The wrapped message makes the height depend on the width, which a window's minimum does not
    // follow: without this the window keeps the height it was first given and squeezes the
    // quick amounts and the change as its content settles and grows.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        if (const int needed = heightForWidth(width()); needed > minimumHeight()) setMinimumHeight(needed);
    }
    return handled;
}

std::optional<double> CompleteSaleDialog::tendered() const { return cash_ ? cash_->tendered() : std::nullopt; }

}  // namespace pos
