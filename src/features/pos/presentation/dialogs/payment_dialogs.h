#pragma once

#include "features/pos/data/models/sale_payment.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;

namespace pos {

// Amounts typed at the counter: digits with a point or a comma; none when the text is not an
// amount. Rounded to the cent.
std::optional<double> parseAmount(const QString& text);
// The exact amount and the next round notes above it, at most four.
QList<double> quickAmounts(double due);

// Return or Enter in a payment dialog: the focused cancel button cancels, anything else
// confirms when confirm is enabled. True when the key was one of the two.
bool answerOnReturn(QKeyEvent* event, QAbstractButton* confirm, QAbstractButton* cancel);

// The cash handed over for an amount due: a field, quick amounts and the change.
class CashTendered : public QWidget {
    Q_OBJECT
public:
    explicit CashTendered(double due, QWidget* parent = nullptr);

    void setDue(double due);
    // None while the field is empty (the exact amount); otherwise what was typed.
    std::optional<double> tendered() const;
    // Empty or at least the amount due.
    bool isValid() const;

    QLineEdit* field() const { return field_; }
    QList<QAbstractButton*> quickButtons() const { return quick_; }
    QLabel* changeLabel() const { return change_; }

Q_SIGNALS:
    void changed();

private:
    void rebuildQuick();
    void refresh();

    double due_;
    QLineEdit* field_;
    QWidget* quickHost_;
    QList<QAbstractButton*> quick_;
    QLabel* change_;
};

// "Split payment": part of the total in cash (which may be handed over with change) and the
// rest by card; the two always add up to the total.
class SplitPaymentDialog : public QDialog {
    Q_OBJECT
public:
    SplitPaymentDialog(double total, QWidget* parent = nullptr);

    QLineEdit* cashField() const { return cash_; }
    QLabel* cardLabel() const { return card_; }
    CashTendered* tendered() const { return tendered_; }
    QAbstractButton* confirmButton() const { return confirm_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    // The payment as chosen; valid only when confirm is enabled.
    SalePayment payment() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    double total_;
    QLineEdit* cash_;
    QLabel* card_;
    QLabel* error_;
    CashTendered* tendered_;
    QAbstractButton* confirm_;
    QAbstractButton* cancel_;
};

// Shown once a sale is written: its total, the change to give back, printing its receipt
// and starting the next sale.
class SaleCompletedDialog : public QDialog {
    Q_OBJECT
public:
    SaleCompletedDialog(const CompletedSale& sale, QWidget* parent = nullptr);

    // "<amount> paid by <method>", the amount and its currency mark kept together in
    // either direction.
    static QString totalText(double amount, PaymentMethod method);

    QLabel* changeLabel() const { return change_; }
    QAbstractButton* printButton() const { return print_; }
    QAbstractButton* newSaleButton() const { return newSale_; }
    // Keys typed into the dialog go to this field instead: a scanner read while the
    // dialog has the keyboard still reaches the search. Enter goes there too once the field
    // holds text; on an empty field Enter answers the dialog (the focused button, else
    // "New sale").
    void forwardTypingTo(QLineEdit* field);

Q_SIGNALS:
    void printRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* change_ = nullptr;
    QAbstractButton* print_;
    QAbstractButton* newSale_;
    QPointer<QLineEdit> forwardTo_;
};

}  // namespace pos
