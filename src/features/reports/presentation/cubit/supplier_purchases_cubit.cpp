#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

SupplierPurchasesCubit::SupplierPurchasesCubit(std::shared_ptr<SupplierPurchasesRepository> repository, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{false, ReportExtraKeys::supplierId}, std::move(clock), parent),
      repository_(std::move(repository)) {}

QCoro::Task<SupplierPurchasesData> SupplierPurchasesCubit::fetchData(ReportFilterState filters) {
    auto repository = repository_;
    auto future = repository->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
