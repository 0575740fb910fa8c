#pragma once

#include "features/reports/presentation/screens/report_screen.h"

#include "features/reports/data/models/stock_movement_model.h"

#include <memory>

namespace reports {

class ReportChartCard;
template <typename T>
class ReportDataTable;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSummaryCards;
class ReportWorkspace;
class StockMovementAreaChart;
class StockMovementCubit;

// Every sale, receipt and adjustment line of the period as one signed ledger, with the
// inbound and outbound totals and a daily chart. Owns its holder and closes it when it goes.
class StockMovementScreen : public ReportScreen {
    Q_OBJECT
public:
    explicit StockMovementScreen(std::shared_ptr<StockMovementCubit> cubit, QWidget* parent = nullptr);
    ~StockMovementScreen() override;

    StockMovementCubit* cubit() const { return cubit_.get(); }
    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportChartCard* chartCard() const { return chartCard_; }
    ReportDataTable<StockMovementRow>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

    // "YYYY-MM-DD HH:MM"
    static QString _dateTime(const QDateTime& time);

protected:
    void render() override;

private:
    std::shared_ptr<StockMovementCubit> cubit_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportChartCard* chartCard_ = nullptr;
    StockMovementAreaChart* chart_ = nullptr;
    ReportDataTable<StockMovementRow>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
};

}  // namespace reports
