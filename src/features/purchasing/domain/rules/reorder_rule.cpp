#include "features/purchasing/domain/rules/reorder_rule.h"

#include <algorithm>
#include <cmath>

namespace purchasing {

ReorderFigures reorderFigures(double stock, double minimum, double soldInPeriod, int periodDays, int targetDays) {
    ReorderFigures figures;
    figures.averageDailySales = periodDays > 0 ? std::max(0.0, soldInPeriod) / periodDays : 0;
    if (figures.averageDailySales > 0) figures.daysLeft = std::max(0.0, stock) / figures.averageDailySales;
    const double target = std::max(figures.averageDailySales * std::max(0, targetDays), minimum);
    // A hair above a whole number from adding reals is not one more unit.
    figures.suggested = std::max(0.0, std::ceil(target - stock - 1e-9));
    return figures;
}

}  // namespace purchasing
