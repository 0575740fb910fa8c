#pragma once

#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "features/dashboard/presentation/cubit/dashboard_state.h"

#include <QDate>

#include <vector>

namespace dashboard::DashboardDocuments {

// What the dashboard shows on `today`: the day's figures, the week's daily revenue and
// orders (the last of the seven days is today), best sellers, low stock, recent sales
// and receipts.
PrintableReport printable(const DashboardState& state, const QDate& today);
// The same as sheets of a workbook, one per block.
std::vector<ExportSheet> sheets(const DashboardState& state, const QDate& today);
// "dashboard_<day>"
QString fileName(const QDate& today);

}  // namespace dashboard::DashboardDocuments
