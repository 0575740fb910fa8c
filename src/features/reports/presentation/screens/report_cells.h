#pragma once

#include "core/theme/app_theme.h"

#include "features/reports/data/models/report_option.h"
#include "features/reports/presentation/widgets/report_kit_types.h"

#include <QString>

#include <vector>

class QWidget;

namespace reports {

// Table cells of the inventory and operations screens, in the table's monospaced face.

// Figures, signs and dates read left to right in every language ("-4", not "4-").
QWidget* ltrCell(QWidget* cell);
// reportTextCell of a figure or date, left to right.
QWidget* figureCell(const QString& text, const ThemeColor& color = &AppThemeColors::onSurface, bool bold = false);
QWidget* semiBoldCell(const QString& text);
// Money masked until the administrator session is unlocked.
QWidget* maskedMoneyCell(double amount, bool bold, const ThemeColor& color = &AppThemeColors::onSurface);

// The answered (id, name) pairs as the entries of a select filter, in the answered order.
std::vector<ReportSelectOption> toSelectOptions(const ReportOptions& options);

}  // namespace reports
