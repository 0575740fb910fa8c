#pragma once

#include "features/reports/data/repository/stock_movement_repository.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class StockMovementCubit : public ReportPagingCubit<StockMovementData> {
public:
    explicit StockMovementCubit(std::shared_ptr<StockMovementRepository> repository, ReportClock clock = {}, QObject* parent = nullptr);

    QCoro::Task<StockMovementData> fetchData(ReportFilterState filters) override;
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const StockMovementData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<StockMovementRepository> repository_;
};

}  // namespace reports
