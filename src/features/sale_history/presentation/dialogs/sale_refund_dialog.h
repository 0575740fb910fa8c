#pragma once

#include "core/dialogs/app_dialog.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QList>

class AppLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sale_history {

// Asks what of a sale to refund: each line still sold with how many of its units go back,
// none at first ("Refund everything" chooses every unit), the amount that gives back and
// why. The reason is required for a sale sold with a tax invoice, whose credit note states
// it, whatever the setting says now; and, while tax invoices are on, of every refund, as the
// shop asks. Confirm is on once something is chosen; it answers accepted, or says what is
// missing when the reason is. While the administrator lock is on, its prices and amounts are
// masked as the history's are (a blind shift close keeps them from the cashier).
class SaleRefundDialog : public AppDialog {
    Q_OBJECT
public:
    explicit SaleRefundDialog(const SaleModel& sale, QWidget* parent = nullptr, bool soldWithTaxInvoice = false);

    // The units chosen, line by line; lines left at 0 are not named.
    QList<SaleRefundPart> parts() const;
    // Whether every unit still sold is chosen.
    bool refundsEverything() const;
    // What the choice gives back of the sale's total: its share of the value still sold.
    double refundAmount() const;
    // The reason typed, trimmed.
    QString reason() const;
    bool reasonRequired() const { return reasonRequired_; }

    QList<QSpinBox*> quantityBoxes() const { return quantities_; }
    QPushButton* everythingButton() const { return everything_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    AppLabel* messageLabel() const { return message_; }
    AppLabel* amountLabel() const { return amount_; }
    // Shown only after a confirm that lacked something; hidden otherwise.
    AppLabel* errorLabel() const { return error_; }
    QLineEdit* reasonField() const { return reason_; }

private:
    // The texts that hold a price or an amount, masked or not as the lock stands now.
    void showAmounts();
    void update();
    void confirm();

    SaleModel sale_;
    QList<QSpinBox*> quantities_;
    AppLabel* message_;
    QList<AppLabel*> lineTexts_;  // each line's units and price
    AppLabel* amount_;
    AppLabel* error_;
    QLineEdit* reason_;
    bool reasonRequired_ = false;
    QPushButton* everything_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

}  // namespace sale_history
