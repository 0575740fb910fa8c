#pragma once

#include "features/reports/data/models/profit_report_model.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;

namespace reports {

class ProfitReportCubit;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSummaryCards;

// Revenue, cost, profit and margin of a period with the profit of each invoice, exportable
// as CSV once the administrator password is given.
class ProfitReportScreen : public QWidget {
    Q_OBJECT
public:
    using Table = ReportDataTable<ProfitReportRow>;

    explicit ProfitReportScreen(std::shared_ptr<ProfitReportCubit> cubit, QWidget* parent = nullptr);
    ~ProfitReportScreen() override;

    ProfitReportCubit* cubit() const { return cubit_.get(); }
    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    Table* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }
    AppButton* refreshButton() const { return refresh_; }
    AppButton* exportButton() const { return export_; }
    bool isExporting() const { return exporting_; }

    // Asks for the administrator password, then writes the current page as CSV.
    QCoro::Task<> authorizeAndExport();

    // The sort map: column 1 "revenue", 2 "cost", 3 "profit".
    static std::optional<int> sortIndex(const std::optional<QString>& sortKey);
    static std::optional<QString> sortKeyAt(int column);
    static QStringList exportHeaders();
    static QStringList rowToExport(const ProfitReportRow& row);

private:
    void build();
    void render();
    void updateActions();
    QCoro::Task<> exportRows(ProfitReportData data);

    std::shared_ptr<ProfitReportCubit> cubit_;
    QPointer<ReportWorkspace> workspace_;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    Table* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
    AppButton* refresh_ = nullptr;
    AppButton* export_ = nullptr;
    QString searchText_;
    bool exporting_ = false;
};

}  // namespace reports
