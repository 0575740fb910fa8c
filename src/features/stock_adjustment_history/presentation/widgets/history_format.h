#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_reason.h"
#include "features/stock_adjustment_history/data/models/adjustment_status.h"
#include "features/stock_adjustment_history/data/models/product_stock_status.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace stock_adjustment_history {

// "14 Dec, 10:05" in the current language.
QString formatAdjustmentTime(const QDateTime& time);
QString formatWhole(qint64 value);
// "17 units" ("+17 units" with signedPlus), "-3 units": the unit word in its plural form.
QString formatUnits(qint64 quantity, bool signedPlus = false);
// "+5 units", "-3 units": a plus before zero and positive figures.
QString formatQuantityChange(qint64 quantity);
// "-1,234.50 EGP", "+3.00 EGP", "0.00 EGP".
QString formatValueChange(double value);

// The fixed icon and colour of a reason, the same in both themes.
QString reasonIcon(AdjustmentReason reason);
QColor reasonColor(AdjustmentReason reason);

struct StatusColors {
    QColor text;
    QColor background;
};
StatusColors statusColors(AdjustmentStatus status);

// "HEALTHY", "LOW", "OUT OF STOCK" (in English) and their fixed colours.
QString stockStatusLabel(ProductStockStatus status);
QColor stockStatusColor(ProductStockStatus status);

}  // namespace stock_adjustment_history
