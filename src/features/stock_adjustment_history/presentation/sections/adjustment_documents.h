#pragma once

#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "features/stock_adjustment_history/data/models/adjustment_model.h"

#include <vector>

namespace stock_adjustment_history::AdjustmentDocuments {

// One adjustment on paper: its header, reason, lines and totals.
PrintableReport printable(const AdjustmentModel& adjustment);
// "stock_adjustment_<id>_<day>".
QString fileName(const AdjustmentModel& adjustment);

// One row per adjustment line: id, date, reason, status, product, SKU, quantity change and
// the adjustment's value change (on its first line only, so that a sum stays right).
ExportSheet historySheet(const std::vector<const AdjustmentModel*>& adjustments);

}  // namespace stock_adjustment_history::AdjustmentDocuments
