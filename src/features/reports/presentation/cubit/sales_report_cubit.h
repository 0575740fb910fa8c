#pragma once

#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>
#include <optional>

namespace reports {

// The sales report. A page or sort change with unchanged filters reloads only the rows
// and shows them with the summary and trend of the last full load.
class SalesReportCubit : public ReportPagingCubit<SalesReportData> {
public:
    explicit SalesReportCubit(std::shared_ptr<SalesReportLocalDatasource> datasource, ReportClock clock = {},
                              QObject* parent = nullptr);

    QCoro::Task<> changePage(int page) override;
    QCoro::Task<> changeSort(QString key);

    QCoro::Task<SalesReportData> fetchData(ReportFilterState filters) override;
    bool isEmptyResult(const SalesReportData& data) const override { return data.rows.isEmpty(); }

    const std::shared_ptr<SalesReportLocalDatasource>& datasource() const { return datasource_; }

private:
    struct Cache {
        SalesReportSummary summary;
        QList<SalesTrendPoint> trend;
        ReportFilterState filters;
    };

    QCoro::Task<> reloadRowsOnly();
    // A page of rows under the figures kept from the last whole load.
    static QCoro::Task<SalesReportData> pageBesideFigures(std::shared_ptr<SalesReportLocalDatasource> datasource,
                                                          Cache figures, ReportFilterState filters, int page,
                                                          bool ascending, std::optional<QString> sortKey);

    std::shared_ptr<SalesReportLocalDatasource> datasource_;
    std::optional<Cache> cache_;
};

}  // namespace reports
