#pragma once

#include "features/reports/data/models/profit_report_model.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/screens/rebuilt_report_screen.h"

#include "core/documents/report_print_service.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace reports {

enum class ProfitExportFormat { csv, excel, pdf };

// Revenue, cost, profit and margin of a period with the profit of each invoice, all net of
// VAT, exportable as CSV, Excel or PDF once the administrator password is given.
class ProfitReportScreen : public RebuiltReportScreen<ProfitReportCubit, ProfitReportRow> {
    Q_OBJECT
public:
    explicit ProfitReportScreen(std::shared_ptr<ProfitReportCubit> cubit, QWidget* parent = nullptr);

    // Asks for the administrator password, then writes every invoice of the report as
    // filtered and sorted (not only the page on screen) in the format.
    QCoro::Task<> authorizeAndExport(ProfitExportFormat format = ProfitExportFormat::csv);

    // The sort map: column 1 "revenue", 2 "cost", 3 "profit".
    static std::optional<int> sortIndex(const std::optional<QString>& sortKey);
    static std::optional<QString> sortKeyAt(int column);
    static QStringList exportHeaders();
    static QStringList rowToExport(const ProfitReportRow& row);
    static std::vector<ColumnKind> exportKinds();
    // The printed report: the four figures and the invoices of data.
    static PrintableReport printable(const ProfitReportData& data, const ReportDateRange& range);

protected:
    void build() override;
    void render() override;

private:
    void updateActions() override;
    QCoro::Task<> exportRows(ProfitReportData data, ReportDateRange range, ProfitExportFormat format);
};

}  // namespace reports
