#include "features/purchasing/presentation/widgets/supplier_orders_card.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QVBoxLayout>

namespace purchasing {

namespace {

QWidget* makeBody() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return body;
}

}  // namespace

SupplierOrdersCard::SupplierOrdersCard(std::shared_ptr<PurchaseOrderDatasource> datasource, QString supplierId,
                                       QWidget* parent)
    : SupplierOrdersCard(std::move(datasource), std::move(supplierId), makeBody(), parent) {}

SupplierOrdersCard::SupplierOrdersCard(std::shared_ptr<PurchaseOrderDatasource> datasource, QString supplierId,
                                       QWidget* body, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("receipt_long"), trKey(QStringLiteral("purchaseOrders.title")), {body}, parent),
      body_(body),
      rows_(static_cast<QVBoxLayout*>(body->layout())) {
    setObjectName(QStringLiteral("SupplierOrdersCard"));
    load(std::move(datasource), std::move(supplierId));
}

QCoro::Task<> SupplierOrdersCard::load(std::shared_ptr<PurchaseOrderDatasource> datasource, QString supplierId) {
    QPointer<SupplierOrdersCard> self(this);
    OrderFilter filter;
    filter.supplierId = supplierId;
    auto reading = datasource->orders(filter);
    const auto result = co_await reading;
    if (!self) co_return;
    QList<std::pair<QString, QString>> rows;
    if (result.isFailure()) {
        rows.append({trKey(QStringLiteral("purchaseOrders.errors.failed")), QString()});
    } else if (result.data().isEmpty()) {
        rows.append({trKey(QStringLiteral("purchaseOrders.none")), QString()});
    } else {
        for (const PurchaseOrder& order : result.data()) {
            const QString total = AdminProtection::money(order.expectedTotal());
            rows.append({order.number + QStringLiteral(" · ") + DateTimeFormat::date(order.createdAt.date()),
                         trKey(stageKey(order.stage())) + QStringLiteral(" · ") + total});
        }
    }
    for (const auto& [label, value] : rows) {
        rows_->addWidget(value.isEmpty() ? static_cast<QWidget*>(new AppLabel(label, AppTextStyles::body(), body_))
                                         : new DesktopDetailFieldRow(label, value));
        texts_ << (value.isEmpty() ? label : label + QStringLiteral(" — ") + value);
    }
}

}  // namespace purchasing
