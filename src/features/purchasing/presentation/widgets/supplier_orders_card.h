#pragma once

#include "core/components/desktop_detail_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppLabel;
class QVBoxLayout;

namespace purchasing {

class PurchaseOrderDatasource;

// "Purchase orders" in a supplier's details: each of the supplier's orders with its day,
// status and expected total, newest first.
class SupplierOrdersCard : public DesktopDetailCard {
    Q_OBJECT
public:
    SupplierOrdersCard(std::shared_ptr<PurchaseOrderDatasource> datasource, QString supplierId,
                       QWidget* parent = nullptr);

    // The rows' texts once read ("T1-000004 · 3 Mar 2026 — Sent · 120.00").
    QStringList rowTexts() const { return texts_; }

private:
    SupplierOrdersCard(std::shared_ptr<PurchaseOrderDatasource> datasource, QString supplierId, QWidget* body,
                       QWidget* parent);
    QCoro::Task<> load(std::shared_ptr<PurchaseOrderDatasource> datasource, QString supplierId);

    QWidget* body_;
    QVBoxLayout* rows_;
    QStringList texts_;
};

}  // namespace purchasing
