#pragma once

#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace reports {

// A search that most products match shows its page first; its figures follow in a second
// state, and a newer load stops them.
class StockMovementCubit : public ReportPagingCubit<StockMovementData> {
public:
    explicit StockMovementCubit(std::shared_ptr<StockMovementLocalDatasource> datasource, ReportClock clock = {},
                                QObject* parent = nullptr);
    ~StockMovementCubit() override;

    // Another page of the same search keeps the figures already added up.
    QCoro::Task<> changePage(int page) override;
    QCoro::Task<StockMovementData> fetchData(ReportFilterState filters) override;
    // Every row of the report as filtered now, for an export.
    ReportRowStream<StockMovementRow> everyRow() const {
        return [source = datasource_, filters = state().filters](std::function<void(const StockMovementRow&)> onRow) {
            return source->forEachRow(filters, std::move(onRow));
        };
    }
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const StockMovementData& data) const override { return data.rows.isEmpty(); }

protected:
    void answered() override;

private:
    QCoro::Task<> completeFigures(ReportFilterState filters, std::uint64_t load,
                                  std::shared_ptr<std::atomic<bool>> stop);
    void stopFigures();

    std::shared_ptr<StockMovementLocalDatasource> datasource_;
    std::shared_ptr<std::atomic<bool>> figuresStop_;
    bool pageChange_ = false;
    // The last figures that followed a page, with the filters they are of.
    std::optional<std::pair<ReportFilterState, StockMovementData>> figures_;
};

}  // namespace reports
