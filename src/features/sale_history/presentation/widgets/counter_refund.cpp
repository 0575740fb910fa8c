#include "features/sale_history/presentation/widgets/counter_refund.h"

#include "core/localization/localization.h"
#include "core/state/settled.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/widgets/sale_refund_action.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace sale_history {

QCoro::Task<bool> refundFromCounter(QWidget* parent, std::shared_ptr<SaleHistoryDatasource> datasource,
                                    QString saleId) {
    QPointer<QWidget> context(parent);
    SalesPageQuery query;
    query.searchQuery = saleId;
    query.pageSize = 5;
    auto reading = settled(datasource->getSalesPage(query, false));
    const ApiResult<SalesPageModel> read = co_await reading;
    if (!context) co_return false;
    const SaleModel* sale = nullptr;
    if (read.isSuccess())
        for (const SaleModel& each : read.data().sales)
            if (each.saleId == saleId) sale = &each;
    if (!sale) {
        AppSnackBar::showError(context, trKey("sales.refund.failed", {{QStringLiteral("error"), saleId}}));
        co_return false;
    }
    const QString refusal = refundRefusal(*sale);
    if (!refusal.isEmpty()) {
        AppSnackBar::showError(context, refusal);
        co_return false;
    }
    RefundSale refund = [datasource](QString id, QList<SaleRefundPart> parts,
                                     QString reason) -> QCoro::Task<ApiResult<bool>> {
        auto writing = settled(datasource->refundLines(std::move(id), std::move(parts), std::move(reason)));
        co_return co_await writing;
    };
    auto refunding = confirmAndRefund(context, context, *sale, refund);
    co_return co_await refunding;
}

}  // namespace sale_history
