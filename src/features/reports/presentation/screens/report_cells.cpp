#include "features/reports/presentation/screens/report_cells.h"

#include "core/format/currency_formatter.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/widgets/report_data_table.h"

namespace reports {

QWidget* ltrCell(QWidget* cell) {
    cell->setLayoutDirection(Qt::LeftToRight);
    return cell;
}

QWidget* figureCell(const QString& text, const ThemeColor& color, bool bold) {
    return ltrCell(reportTextCell(text, color, bold));
}

QWidget* semiBoldCell(const QString& text) {
    auto* label = new AppLabel(text, AppTextStyles::mono().withWeight(600));
    label->setColor(&AppThemeColors::onSurface);
    return label;
}

QWidget* maskedMoneyCell(double amount, bool bold, const ThemeColor& color) {
    return reportProtectedCell(figureCell(CurrencyFormatter::format(amount), color, bold));
}

std::vector<ReportSelectOption> toSelectOptions(const ReportOptions& options) {
    std::vector<ReportSelectOption> list;
    list.reserve(static_cast<std::size_t>(options.size()));
    for (const ReportOption& option : options) list.push_back({option.value, option.label});
    return list;
}

}  // namespace reports
