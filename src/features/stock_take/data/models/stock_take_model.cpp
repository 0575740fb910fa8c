#include "features/stock_take/data/models/stock_take_model.h"

namespace stock_take {

QString scopeName(Scope scope) {
    switch (scope) {
    case Scope::all: return QStringLiteral("all");
    case Scope::category: return QStringLiteral("category");
    case Scope::supplier: return QStringLiteral("supplier");
    }
    return {};
}

Scope scopeFromName(const QString& name) {
    if (name == QLatin1String("category")) return Scope::category;
    if (name == QLatin1String("supplier")) return Scope::supplier;
    return Scope::all;
}

StockTakeTotals StockTake::totals() const {
    StockTakeTotals totals;
    for (const StockTakeLine& line : lines) {
        ++totals.lines;
        if (!line.isCounted()) continue;
        ++totals.counted;
        const double variance = line.variance();
        if (variance == 0) continue;
        ++totals.withVariance;
        if (variance < 0) {
            totals.shortageUnits += variance;
            totals.shortageValue += line.varianceValue();
        } else {
            totals.surplusUnits += variance;
            totals.surplusValue += line.varianceValue();
        }
    }
    return totals;
}

const StockTakeLine* StockTake::line(const QString& productId) const {
    for (const StockTakeLine& candidate : lines)
        if (candidate.productId == productId) return &candidate;
    return nullptr;
}

}  // namespace stock_take
