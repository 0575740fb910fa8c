#pragma once

#include "core/documents/spreadsheet_writer.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/sale_history/data/models/sale_summary_model.h"
#include "features/sale_history/data/models/sales_page_query.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class QWidget;
class SaleHistoryDatasource;

namespace sale_history {

enum class SalesExportFormat { csv, excel, pdf };

// Writes every sale a query selects to a file the user places: CSV of the sales, a
// workbook of the sales and a second sheet of their lines, or an A4 PDF of the figures and
// the sales as the sales report prints them. The sales are read a batch at a time (CSV and
// workbook rows go to the file as they come, so the whole history is never held at once);
// a progress dialog shows how far it got, and cancelling it leaves no file. A sale's row
// counts its lines and sums its quantities (weighed lines keep their fractions) and names
// the currency of its amounts.
class SalesExport {
public:
    static constexpr int kBatchSize = 2000;

    // Answers true once the file is in place; false when cancelled at the save dialog or
    // during the writing. Throws ReportExportError when reading or writing fails.
    static QCoro::Task<bool> run(QWidget* parent, std::shared_ptr<SaleHistoryDatasource> datasource,
                                 SalesPageQuery query, int expectedSales, SalesExportFormat format,
                                 std::optional<std::pair<QDate, QDate>> days, int batchSize = kBatchSize,
                                 SalesSummaryModel summary = {});

    // "sales_<first day>_<last day>", or "sales_all" without bounds.
    static QString fileName(const std::optional<std::pair<QDate, QDate>>& days);
    static QStringList saleHeaders();
    static std::vector<ColumnKind> saleKinds();
    // currency: the code the sale's amounts are in (the shop's).
    static QStringList saleRow(const SaleModel& sale, const QString& currency);
    static QStringList lineHeaders();
    static std::vector<ColumnKind> lineKinds();
    static QStringList lineRow(const SaleModel& sale, const SaleItemModel& line);
    // The printed history: its columns (those of the printed sales report, the sale by its
    // receipt's number) and one sale's row.
    static QStringList printHeaders();
    static std::vector<ColumnKind> printKinds();
    static QStringList printRow(const SaleModel& sale);
};

}  // namespace sale_history
