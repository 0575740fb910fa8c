#pragma once

#include "features/reports/data/models/stock_movement_model.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/screens/paged_report_screen.h"

#include <memory>

namespace reports {

class ReportChartCard;
class StockMovementAreaChart;

// Every sale, receipt and adjustment line of the period as one signed ledger, with the
// inbound and outbound totals and a daily chart. Owns its holder and closes it when it goes.
class StockMovementScreen : public PagedReportScreen<StockMovementCubit, StockMovementRow> {
    Q_OBJECT
public:
    explicit StockMovementScreen(std::shared_ptr<StockMovementCubit> cubit, QWidget* parent = nullptr);

    ReportChartCard* chartCard() const { return chartCard_; }

    // "YYYY-MM-DD HH:MM"
    static QString _dateTime(const QDateTime& time);

protected:
    void render() override;

private:
    ReportChartCard* chartCard_ = nullptr;
    StockMovementAreaChart* chart_ = nullptr;
};

}  // namespace reports
