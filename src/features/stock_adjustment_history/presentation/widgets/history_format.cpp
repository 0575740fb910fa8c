#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include "core/format/date_time_format.h"
#include "core/format/money_change.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"

#include <QLocale>

#include <cmath>

namespace stock_adjustment_history {

namespace {
QLocale currentLocale() { return displayLocale(); }
}  // namespace

QString formatAdjustmentTime(const QDateTime& time) { return DateTimeFormat::dateTime(time); }

QString formatWhole(qint64 value) { return currentLocale().toString(value); }

QString formatUnits(qint64 quantity, bool signedPlus) {
    const QString sign = quantity < 0 ? currentLocale().negativeSign() : (signedPlus ? QStringLiteral("+") : QString());
    return trPlural("stockAdjustments.unitsCount", std::abs(quantity), {{QStringLiteral("sign"), sign}});
}

QString formatQuantityChange(qint64 quantity) { return formatUnits(quantity, true); }

QString formatValueChange(double value) { return MoneyChange::format(value); }

QString reasonIcon(AdjustmentReason reason) {
    switch (reason) {
    case AdjustmentReason::damaged: return QStringLiteral("report_problem_outlined");
    case AdjustmentReason::inventoryCount: return QStringLiteral("analytics_outlined");
    case AdjustmentReason::correction: return QStringLiteral("edit_note_outlined");
    case AdjustmentReason::expired: return QStringLiteral("history_edu_outlined");
    case AdjustmentReason::theft: return QStringLiteral("security_outlined");
    case AdjustmentReason::lost: return QStringLiteral("help_outline");
    case AdjustmentReason::sample: return QStringLiteral("science_outlined");
    case AdjustmentReason::other: return QStringLiteral("cancel_outlined");
    case AdjustmentReason::stockCount: return QStringLiteral("fact_check_outlined");
    }
    return {};
}

QColor reasonColor(AdjustmentReason reason) {
    switch (reason) {
    case AdjustmentReason::inventoryCount:
    case AdjustmentReason::stockCount:
    case AdjustmentReason::sample: return QColor(0x00, 0x41, 0xC8);
    case AdjustmentReason::correction: return QColor(0xF5, 0x9E, 0x0B);
    case AdjustmentReason::other: return QColor(0x73, 0x76, 0x88);
    default: return QColor(0xBA, 0x1A, 0x1A);
    }
}

StatusColors statusColors(AdjustmentStatus status) {
    switch (status) {
    case AdjustmentStatus::completed: return {QColor(0x15, 0x80, 0x3D), QColor(0xD0, 0xF2, 0xE6)};
    case AdjustmentStatus::draft: return {QColor(0xC2, 0x41, 0x0C), QColor(0xFE, 0xF3, 0xC7)};
    case AdjustmentStatus::cancelled: return {QColor(0x64, 0x74, 0x8B), QColor(0xF1, 0xF5, 0xF9)};
    }
    return {};
}

QString stockStatusLabel(ProductStockStatus status) {
    switch (status) {
    case ProductStockStatus::healthy: return trKey("stockAdjustments.historyLabels.stock.healthy");
    case ProductStockStatus::low: return trKey("stockAdjustments.historyLabels.stock.low");
    case ProductStockStatus::outOfStock: return trKey("stockAdjustments.historyLabels.stock.outOfStock");
    }
    return {};
}

QColor stockStatusColor(ProductStockStatus status) {
    switch (status) {
    case ProductStockStatus::healthy: return QColor(0x04, 0x78, 0x57);
    case ProductStockStatus::low: return QColor(0xF5, 0x9E, 0x0B);
    case ProductStockStatus::outOfStock: return QColor(0xBA, 0x1A, 0x1A);
    }
    return {};
}

}  // namespace stock_adjustment_history
