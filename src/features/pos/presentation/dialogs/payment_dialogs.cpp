#include "features/pos/presentation/dialogs/payment_dialogs.h"

#include "core/format/currency_formatter.h"
#include "core/localization/bidi_text.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/utils/latin_digits.h"
#include "core/widgets/app_button.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

double cents(double amount) { return std::round(amount * 100) / 100; }

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(PosThemeContext::posColors(parent).textSecondary)));
    return label;
}

QLineEdit* amountField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMinimumHeight(38);
    field->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

void styleDialog(QDialog* dialog, const QString& name) {
    dialog->setObjectName(name);
    dialog->setStyleSheet(
        QStringLiteral("#%1 { background: %2; }").arg(name, css(PosThemeContext::posColors(dialog).surface)));
}

}  // namespace

std::optional<double> parseAmount(const QString& text) {
    static const QRegularExpression amount(QStringLiteral("^\\d{1,9}([.,]\\d{0,2})?$"));
    const QString trimmed = latinDigits(text).trimmed();
    if (!amount.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) return std::nullopt;
    return cents(value);
}

QList<double> quickAmounts(double due) {
    const double exact = std::ceil(due * 100 - 1e-6) / 100;
    QList<double> amounts{exact};
    for (double note : {5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0}) {
        const double rounded = std::ceil(exact / note) * note;
        if (rounded > exact + 1e-9 && !amounts.contains(rounded)) amounts << rounded;
        if (amounts.size() == 4) break;
    }
    return amounts;
}

bool answerOnReturn(QKeyEvent* event, QAbstractButton* confirm, QAbstractButton* cancel) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    event->accept();
    if (cancel->hasFocus())
        cancel->click();
    else if (confirm->isEnabled())
        confirm->click();
    return true;
}

// ---- cash handed over ----

CashTendered::CashTendered(double due, QWidget* parent) : QWidget(parent), due_(due) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption(trKey("pos.cash.tendered"), this));
    field_ = amountField(this);
    field_->setPlaceholderText(trKey("pos.cash.exactHint"));
    column->addWidget(field_);
    quickHost_ = new QWidget(this);
    // Two a row: four amounts side by side cut their text in a dialog this narrow.
    auto* quick = new QGridLayout(quickHost_);
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(6);
    column->addWidget(quickHost_);
    change_ = new QLabel(this);
    change_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    column->addWidget(change_);
    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
    rebuildQuick();
    refresh();
}

void CashTendered::setDue(double due) {
    if (std::abs(due - due_) < 1e-9) return;
    due_ = due;
    rebuildQuick();
    refresh();
}

void CashTendered::rebuildQuick() {
    auto* grid = static_cast<QGridLayout*>(quickHost_->layout());
    // Out of the grid at once: the new amounts take the same cells.
    for (QAbstractButton* button : quick_) {
        grid->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    quick_.clear();
    for (double amount : quickAmounts(std::max(0.0, due_))) {
        auto* button = new QPushButton(CurrencyFormatter::format(amount), quickHost_);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { min-height: 34px; }"));
        // A dialog's Return would otherwise press the first of these and replace the amount typed.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, amount] { field_->setText(QString::number(amount, 'f', 2)); });
        grid->addWidget(button, static_cast<int>(quick_.size()) / 2, static_cast<int>(quick_.size()) % 2);
        quick_ << button;
    }
}

std::optional<double> CashTendered::tendered() const { return parseAmount(field_->text()); }

bool CashTendered::isValid() const {
    if (field_->text().trimmed().isEmpty()) return true;
    const std::optional<double> given = tendered();
    return given && *given + 0.005 >= due_;
}

void CashTendered::refresh() {
    const auto& colors = PosThemeContext::posColors(this);
    const std::optional<double> given = tendered();
    if (field_->text().trimmed().isEmpty()) {
        change_->clear();
    } else if (!given) {
        change_->setText(trKey("pos.cash.invalidAmount"));
        change_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(css(colors.danger)));
    } else if (*given + 0.005 < due_) {
        change_->setText(
            trKey("pos.cash.notEnough", {{QStringLiteral("amount"), CurrencyFormatter::format(due_ - *given)}}));
        change_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(css(colors.danger)));
    } else {
        change_->setText(
            trKey("pos.cash.change", {{QStringLiteral("amount"), CurrencyFormatter::format(cents(*given - due_))}}));
        change_->setStyleSheet(QStringLiteral("color: %1; font-weight: 800; font-size: 16px;").arg(css(colors.accent)));
    }
    Q_EMIT changed();
}

// ---- split payment ----

SplitPaymentDialog::SplitPaymentDialog(double total, QWidget* parent) : QDialog(parent), total_(total) {
    setModal(true);
    setWindowTitle(trKey("pos.split.title"));
    setMinimumWidth(380);
    styleDialog(this, QStringLiteral("splitPaymentDialog"));
    const auto& colors = PosThemeContext::posColors(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto* title = new QLabel(trKey("pos.split.title"), this);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 18px;").arg(css(colors.textPrimary)));
    column->addWidget(title);
    auto* due =
        new QLabel(trKey("pos.split.total", {{QStringLiteral("amount"), CurrencyFormatter::format(total)}}), this);
    due->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(css(colors.accent)));
    column->addWidget(due);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(caption(trKey("pos.split.cashPart"), this), 0, 0);
    cash_ = amountField(this);
    grid->addWidget(cash_, 0, 1);
    grid->addWidget(caption(trKey("pos.split.cardPart"), this), 1, 0);
    card_ = new QLabel(this);
    card_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    card_->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(css(colors.textPrimary)));
    grid->addWidget(card_, 1, 1);
    column->addLayout(grid);
    error_ = new QLabel(this);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.danger)));
    error_->setWordWrap(true);
    column->addWidget(error_);
    tendered_ = new CashTendered(0, this);
    column->addWidget(tendered_);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new SecondaryButton(trKey("common.cancel"), [this] { reject(); });
    auto* confirm = new PrimaryButton(trKey("pos.split.confirm"), [this] {
        if (confirm_->isEnabled()) accept();
    });
    cancel_ = cancel;
    confirm_ = confirm;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
    connect(cash_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(tendered_, &CashTendered::changed, this, [this] { refresh(); });
    refresh();
    cash_->setFocus();
}

SalePayment SplitPaymentDialog::payment() const {
    const double cash = parseAmount(cash_->text()).value_or(0);
    // The card part is what the cash leaves, so the two add up to the total exactly.
    return SalePayment::split(cash, total_ - cash, tendered_->tendered());
}

void SplitPaymentDialog::keyPressEvent(QKeyEvent* event) {
    if (!answerOnReturn(event, confirm_, cancel_)) QDialog::keyPressEvent(event);
}

void SplitPaymentDialog::refresh() {
    const std::optional<double> cash = parseAmount(cash_->text());
    const bool inRange = cash && *cash > 0 && *cash < total_ - 0.005;
    card_->setText(cash && *cash <= total_ ? CurrencyFormatter::format(total_ - *cash) : QStringLiteral("—"));
    if (cash_->text().trimmed().isEmpty()) {
        error_->clear();
    } else if (!inRange) {
        error_->setText(trKey("pos.split.outOfRange", {{QStringLiteral("amount"), CurrencyFormatter::format(total_)}}));
    } else {
        error_->clear();
    }
    tendered_->setDue(cash.value_or(0));
    tendered_->setEnabled(inRange);
    confirm_->setEnabled(inRange && tendered_->isValid());
}

// ---- completed ----

QString SaleCompletedDialog::totalText(double amount, PaymentMethod method) {
    return trKey("pos.completed.total",
                 {{QStringLiteral("amount"), BidiText::isolated(CurrencyFormatter::format(amount))},
                  {QStringLiteral("method"), BidiText::isolated(paymentLabel(method))}});
}

SaleCompletedDialog::SaleCompletedDialog(const CompletedSale& sale, QWidget* parent) : QDialog(parent) {
    // The counter goes on while it shows: the next scan starts the next sale.
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(trKey("pos.completed.title"));
    setMinimumWidth(360);
    styleDialog(this, QStringLiteral("saleCompletedDialog"));
    const auto& colors = PosThemeContext::posColors(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto* title = new QLabel(trKey("pos.completed.title"), this);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 18px;").arg(css(colors.textPrimary)));
    column->addWidget(title);
    auto* total = new QLabel(SaleCompletedDialog::totalText(sale.cart.totals.totalAmount, sale.payment.method), this);
    total->setWordWrap(true);
    total->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.textSecondary)));
    column->addWidget(total);
    for (const SalePaymentPart& part : sale.payment.parts) {
        if (!part.change()) continue;
        change_ = new QLabel(
            trKey("pos.cash.change", {{QStringLiteral("amount"), CurrencyFormatter::format(cents(*part.change()))}}),
            this);
        change_->setStyleSheet(QStringLiteral("color: %1; font-weight: 800; font-size: 22px;").arg(css(colors.accent)));
        column->addWidget(change_);
    }
    auto* buttons = new QHBoxLayout;
    auto* print = new SecondaryButton(
        trKey("pos.completed.printReceipt"), [this] { Q_EMIT printRequested(); }, QStringLiteral("print"));
    auto* next = new PrimaryButton(trKey("pos.completed.newSale"), [this] { accept(); });
    print_ = print;
    newSale_ = next;
    buttons->addWidget(print, 1);
    buttons->addWidget(next, 1);
    column->addLayout(buttons);
}

void SaleCompletedDialog::forwardTypingTo(QLineEdit* field) {
    forwardTo_ = field;
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool SaleCompletedDialog::eventFilter(QObject* watched, QEvent* event) {
    if (!forwardTo_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool printable = !key->text().trimmed().isEmpty() && key->text().at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (enter && forwardTo_->text().isEmpty()) {
        // Enter on its own answers the dialog: the focused button, else "New sale".
        if (event->type() == QEvent::KeyPress) (print_->hasFocus() ? print_ : newSale_)->click();
        event->accept();
        return true;
    }
    if (!printable && !enter) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // a key press follows; no button's shortcut takes it
        return true;
    }
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(forwardTo_, &copy);
    return true;
}

}  // namespace pos
