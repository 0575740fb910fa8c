#pragma once

#include "features/reports/data/models/sales_report_model.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_workspace.h"
#include "features/reports/presentation/widgets/report_kit_types.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppButton;
class QMenu;

namespace reports {

class ReportChartCard;
class ReportFilterBar;
class ReportPaginationBar;
class ReportSelectFilter;
class ReportSummaryCards;
class RevenueTrendChart;
class SalesReportCubit;
struct PrintableReport;

enum class SalesExportChoice { currentPageCsv, currentPageExcel, allCsv, allExcel };

// The sales of a period: five figures, the revenue and profit trend, and the paged,
// sortable, searchable log of sales, which can be exported and printed once the
// administrator password is given.
class SalesReportScreen : public QWidget {
    Q_OBJECT
public:
    using Table = ReportDataTable<SalesReportRow>;

    explicit SalesReportScreen(std::shared_ptr<SalesReportCubit> cubit, QWidget* parent = nullptr);
    ~SalesReportScreen() override;

    SalesReportCubit* cubit() const { return cubit_.get(); }
    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSelectFilter* paymentFilter() const { return paymentFilter_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportChartCard* chartCard() const { return chartCard_; }
    RevenueTrendChart* chart() const { return chart_; }
    Table* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }
    AppButton* refreshButton() const { return refresh_; }
    AppButton* exportButton() const { return export_; }
    AppButton* printButton() const { return print_; }
    QMenu* exportMenu() const { return exportMenu_; }
    bool isExporting() const { return exporting_; }
    bool isPrinting() const { return printing_; }

    // Asks for the administrator password, then writes the chosen rows in the chosen format.
    QCoro::Task<> handleExport(SalesExportChoice choice);
    // Asks for the administrator password, then prints the figures and the current page.
    QCoro::Task<> print();

    // The sort map: column 1 "date", 2 "cashier", 7 "grandTotal".
    static std::optional<int> sortIndex(const std::optional<QString>& sortKey);
    static std::optional<QString> sortKeyAt(int column);
    static QStringList exportHeaders();
    static QStringList rowToExport(const SalesReportRow& row);
    static std::vector<ReportSelectOption> paymentMethodOptions();
    // The document print() hands to the printer.
    static PrintableReport printable(const SalesReportData& data);

private:
    void build();
    void render();
    void updateActions();
    QList<QWidget*> buildActions();

    std::shared_ptr<SalesReportCubit> cubit_;
    QPointer<ReportWorkspace> workspace_;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSelectFilter* paymentFilter_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportChartCard* chartCard_ = nullptr;
    RevenueTrendChart* chart_ = nullptr;
    Table* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
    AppButton* refresh_ = nullptr;
    AppButton* export_ = nullptr;
    AppButton* print_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QString searchText_;
    bool exporting_ = false;
    bool printing_ = false;
};

}  // namespace reports
