#include "features/reports/presentation/screens/report_cells.h"

#include "core/utils/currency_formatter.h"
#include "core/widgets/app_label.h"
#include "core/localization/localization.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_pills.h"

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

QWidget* movementTypeCell(StockMovementType type) {
    ReportPillTone tone = ReportPillTone::warning;
    QString key = QStringLiteral("reports.workspace.movementAdjustment");
    if (type == StockMovementType::sale) {
        tone = ReportPillTone::error;
        key = QStringLiteral("reports.workspace.movementSale");
    } else if (type == StockMovementType::purchase) {
        tone = ReportPillTone::success;
        key = QStringLiteral("reports.workspace.movementPurchase");
    }
    auto* pill = new ReportStatusPill(trKey(key), ReportStatusPill::background(tone), ReportStatusPill::foreground(tone), false);
    pill->setCornerRadius(4);
    return pill;
}

std::vector<ReportSelectOption> toSelectOptions(const ReportOptions& options) {
    std::vector<ReportSelectOption> list;
    list.reserve(static_cast<std::size_t>(options.size()));
    for (const ReportOption& option : options) list.push_back({option.value, option.label});
    return list;
}

}  // namespace reports
