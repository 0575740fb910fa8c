#pragma once

#include "features/sale_history/data/models/sale_model.h"

#include <QList>
#include <QWidget>

namespace sale_history {

// The status of a sale as a pill in the status's colours.
class SaleStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit SaleStatusPill(SaleStatus status, QWidget* parent = nullptr);

    QString label() const { return label_; }
    SaleStatus status() const { return status_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SaleStatus status_;
    QString label_;
};

// The facts under a sale's title: id, date, cashier and status.
class SaleHeaderChips {
public:
    static QList<QWidget*> build(const SaleModel& sale);
};

}  // namespace sale_history
