#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

SupplierPurchasesCubit::SupplierPurchasesCubit(std::shared_ptr<SupplierPurchasesLocalDatasource> datasource,
                                               ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{false, ReportExtraKeys::supplierId}, std::move(clock), parent),
      datasource_(std::move(datasource)) {}

QCoro::Task<SupplierPurchasesData> SupplierPurchasesCubit::fetchData(ReportFilterState filters) {
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
