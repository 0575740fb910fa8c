#pragma once

#include "core/utils/sale_calculator.h"
#include "features/pos/data/models/payment_method.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pos {

// The totals of the cart: subtotal, discount, tax (when on) and the payable total.
class OrderSummary : public QWidget {
    Q_OBJECT
public:
    explicit OrderSummary(QWidget* parent = nullptr);
    void setTotals(const SaleTotals& totals);
    void setCompact(bool compact);
    // Label and amount texts of the shown rows, in order.
    QList<QPair<QString, QString>> rowTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QList<QString> amountTexts() const;

    SaleTotals totals_;
    QList<QLabel*> amounts_;
    bool built_ = false;
};

// Cash and card tiles, then split payment and the print of the last sale's receipt.
class PaymentButtons : public QWidget {
    Q_OBJECT
public:
    explicit PaymentButtons(std::function<void(PaymentMethod)> onChoose, QWidget* parent = nullptr);
    void setChosen(PaymentMethod method);
    PaymentMethod chosen() const { return chosen_; }
    QAbstractButton* tile(PaymentMethod method) const;
    QAbstractButton* splitButton() const { return extras_.at(0); }
    QAbstractButton* printButton() const { return extras_.at(1); }
    // The print of the last sale's receipt: disabled, saying why, until there is one.
    void setReceiptReady(bool ready);
    void setCompact(bool compact);

private:
    void restyle();

    std::function<void(PaymentMethod)> onChoose_;
    PaymentMethod chosen_ = PaymentMethod::cash;
    bool styled_ = false;
    QAbstractButton* cash_;
    QAbstractButton* card_;
    QList<QAbstractButton*> extras_;
};

// The bar that asks for confirmation and then completes the sale.
class CompleteSaleButton : public QAbstractButton {
    Q_OBJECT
public:
    // onComplete gets the cash handed over, when the cashier typed it.
    explicit CompleteSaleButton(std::function<void(std::optional<double>)> onComplete, QWidget* parent = nullptr);

    void setSale(double total, qint64 itemCount, const QString& customerLabel, PaymentMethod paymentMethod,
                 bool enabled);

    void setCompact(bool compact) { setFixedHeight(compact ? 44 : 56); }

    static QString _paymentLabel(PaymentMethod method);
    QCoro::Task<> _showConfirmDialog();

    QSize sizeHint() const override { return {300, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(std::optional<double>)> onComplete_;
    double total_ = 0;
    qint64 itemCount_ = 0;
    QString customerLabel_;
    PaymentMethod paymentMethod_ = PaymentMethod::cash;
    bool hovered_ = false;
    bool pressed_ = false;
    bool dialogOpen_ = false;
};

class CashTendered;

// The confirmation: customer, items, payment and total, and for cash what was handed over
// and the change; cancel or confirm.
class CompleteSaleDialog : public QDialog {
    Q_OBJECT
public:
    CompleteSaleDialog(const QString& customerLabel, qint64 itemCount, const QString& paymentLabel, double total,
                       QWidget* parent = nullptr, bool cash = false);

    // None without a cash step or with its field left empty.
    std::optional<double> tendered() const;
    CashTendered* cashStep() const { return cash_; }

    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* confirmButton() const { return confirm_; }
    // Label and value texts of the detail rows, in order.
    QList<QPair<QString, QString>> rowTexts() const { return rows_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QAbstractButton* cancel_;
    QAbstractButton* confirm_;
    CashTendered* cash_ = nullptr;
    QList<QPair<QString, QString>> rows_;
};

}  // namespace pos
