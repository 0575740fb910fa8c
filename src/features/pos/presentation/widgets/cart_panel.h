#pragma once

#include "features/pos/data/models/payment_method.h"
#include "features/pos/presentation/cubit/pos_state.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppLabel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pos {

class CompleteSaleButton;
class CustomerCard;
class OrderSummary;
class PaymentButtons;

// One cart line: name and category with a remove link shown on hover, the quantity
// between minus and plus (typed, too: Enter applies it), and the line's price.
class CartItemRow : public QWidget {
    Q_OBJECT
public:
    CartItemRow(const CartItemModel& item, QWidget* parent = nullptr);

    QString productId() const { return productId_; }
    QPushButton* minusButton() const { return minus_; }
    QPushButton* plusButton() const { return plus_; }
    QPushButton* removeLink() const { return remove_; }
    QLineEdit* quantityField() const { return quantity_; }
    AppLabel* nameLabel() const { return name_; }
    QString quantityText() const;
    QString priceText() const;
    // Compact on a short screen: tighter margins, the name on one line and the remove link
    // in place of the category while hovered, so the row does not grow.
    void setCompact(bool compact);

Q_SIGNALS:
    void increment();
    void decrement();
    void remove();
    void quantityTyped(int quantity);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);
    void restyle();
    void applyTypedQuantity();
    void showSecondLine();

    QString productId_;
    double units_;
    AppLabel* name_;
    AppLabel* category_;
    QPushButton* remove_;
    QPushButton* minus_;
    QLineEdit* quantity_;
    QPushButton* plus_;
    QLabel* price_;
    QVBoxLayout* itemColumn_;
    bool hovered_ = false;
    bool compact_ = false;
};

// The right-hand panel: customer strip, the lines and the checkout.
class CartPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString&)> increment;
        std::function<void(const QString&)> decrement;
        std::function<void(const QString&)> remove;
        std::function<void(const QString&, int)> setQuantity;
        std::function<void(PaymentMethod)> choosePayment;
        std::function<void(std::optional<double>)> completeSale;  // with the cash handed over, if typed
        std::function<void()> splitPayment;
        std::function<void()> printReceipt;  // of the sale completed last
    };

    CartPanel(Actions actions, QWidget* parent = nullptr);

    // Rebuilt on every state of the page's state holder.
    void render(const PosState& state, PaymentMethod paymentMethod);
    // Every line again, also for the same cart (the money texts changed).
    void rebuild(const PosState& state, PaymentMethod paymentMethod) {
        shownCart_.reset();
        render(state, paymentMethod);
    }
    // The lines in the cart (each line shows its own quantity).
    qint64 itemCount() const { return itemCount_; }

    QList<CartItemRow*> rows() const;
    QScrollArea* linesArea() const { return scroll_; }
    QLabel* emptyMessage() const { return empty_; }
    OrderSummary* summary() const { return summary_; }
    CustomerCard* customerCard() const { return customer_; }
    PaymentButtons* paymentButtons() const { return payment_; }
    CompleteSaleButton* completeButton() const { return complete_; }
    // Below this height the panel is compact, so that a short screen still shows six lines.
    static constexpr int kCompactBelow = 800;
    bool isCompact() const { return compact_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void setCompact(bool compact);
    // Scrolls the line of this product into view once the lines are laid out.
    void reveal(const QString& productId);
    void applyReveal();

    Actions actions_;
    CustomerCard* customer_;
    QList<QLabel*> headers_;
    QHBoxLayout* header_;
    QVBoxLayout* checkout_;
    QScrollArea* scroll_;
    QWidget* linesHost_;
    QVBoxLayout* lines_;
    QLabel* empty_;
    OrderSummary* summary_;
    PaymentButtons* payment_;
    CompleteSaleButton* complete_;
    CartPtr shownCart_;
    qint64 itemCount_ = 0;
    QString revealId_;  // the line added or changed last; none after a removal
    bool compact_ = false;
};

}  // namespace pos
