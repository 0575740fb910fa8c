#pragma once

#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "features/stock_take/data/models/stock_take_model.h"

namespace stock_take {

// The count's two documents, for paper and for a workbook. A blind count shows no expected
// quantity in either until it is posted.
namespace StockTakeDocuments {

// The products to count, with an empty column to write the counts in.
PrintableReport countSheet(const StockTake& take);
ExportSheet countSheetTable(const StockTake& take);
// The counted products with their variances valued at cost, the uncounted ones and the totals.
PrintableReport varianceReport(const StockTake& take);
// Sheet 1: the variances; sheet 2: the products not counted.
std::vector<ExportSheet> varianceTables(const StockTake& take);

// A file name for the document: "<base>_<day of the start>".
QString fileName(const QString& base, const StockTake& take);
// What the count covers, in the current language.
QString scopeText(const ScopeChoice& scope);
// A quantity as a document keeps it: whole numbers without decimals, others with up to three.
QString units(double value);

}  // namespace StockTakeDocuments

}  // namespace stock_take
