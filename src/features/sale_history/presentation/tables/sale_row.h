#pragma once

#include "core/widgets/painted_label.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QWidget>

#include <functional>

class AdminProtectedValue;
class AppLabel;
class MaterialIconView;

namespace sale_history {

// One sale of the table; a click anywhere selects it.
class SaleRow : public QWidget {
    Q_OBJECT
public:
    SaleRow(const SaleModel& sale, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& saleId() const { return saleId_; }
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    AppLabel* cashierLabel() const { return cashier_; }
    AppLabel* itemsLabel() const { return items_; }
    AppLabel* quantityLabel() const { return quantity_; }
    // The total, masked while the administrator session is locked.
    AdminProtectedValue* totalValue() const { return total_; }
    // "Refunded", "Part refunded" or "Cancelled" beside the payment; null for a sale sold whole.
    QWidget* statusMark() const { return statusMark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString saleId_;
    bool selected_;
    bool hovered_ = false;
    std::function<void()> onTap_;
    AppLabel* cashier_;
    AppLabel* items_;
    AppLabel* quantity_;
    AdminProtectedValue* total_;
    QWidget* statusMark_ = nullptr;
    MaterialIconView* chevron_;
};

// The payment method as a pill in the method's own colours.
class PaymentBadge : public PaintedLabel {
    Q_OBJECT
public:
    explicit PaymentBadge(PaymentMethod method, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaymentMethod method_;
};

// A sale not sold whole, marked on its row in the status pill's colours.
class SaleStatusMark : public PaintedLabel {
    Q_OBJECT
public:
    explicit SaleStatusMark(const SaleModel& sale, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SaleStatus status_;
};

}  // namespace sale_history
