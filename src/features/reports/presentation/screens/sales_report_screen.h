#pragma once

#include "core/documents/spreadsheet_writer.h"
#include "features/reports/data/models/sales_report_model.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/screens/rebuilt_report_screen.h"
#include "features/reports/presentation/widgets/report_kit_types.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

struct PrintableReport;

namespace reports {

class ReportChartCard;
class ReportSelectFilter;
class RevenueTrendChart;

enum class SalesExportChoice { currentPageCsv, currentPageExcel, allCsv, allExcel, currentPagePdf };

// The sales of a period: five figures, the revenue and profit trend, and the paged,
// sortable, searchable log of sales, which can be exported and printed once the
// administrator password is given.
class SalesReportScreen : public RebuiltReportScreen<SalesReportCubit, SalesReportRow> {
    Q_OBJECT
public:
    explicit SalesReportScreen(std::shared_ptr<SalesReportCubit> cubit, QWidget* parent = nullptr);

    ReportSelectFilter* paymentFilter() const { return paymentFilter_; }
    ReportChartCard* chartCard() const { return chartCard_; }
    RevenueTrendChart* chart() const { return chart_; }
    AppButton* printButton() const { return print_; }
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
    // How each exported column is kept: the amounts as numbers, the invoice as an id, the
    // time as a date, the payment method and status as stored values.
    static std::vector<ColumnKind> exportKinds();
    // The file name of an export: the base and the period's first and last days.
    static QString exportName(const QString& base, const ReportDateRange& range);
    static std::vector<ReportSelectOption> paymentMethodOptions();
    // The document print() hands to the printer.
    static PrintableReport printable(const SalesReportData& data, const ReportDateRange& range = {});

protected:
    void build() override;
    void render() override;

private:
    void updateActions() override;
    QList<QWidget*> buildActions();

    ReportSelectFilter* paymentFilter_ = nullptr;
    ReportChartCard* chartCard_ = nullptr;
    RevenueTrendChart* chart_ = nullptr;
    AppButton* print_ = nullptr;
    bool printing_ = false;
};

}  // namespace reports
