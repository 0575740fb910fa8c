#pragma once

#include <optional>

namespace purchasing {

// What to order of one product: its sales per day over the period, the days its stock lasts
// at that pace, and the whole units that bring it to the target days of stock, never below
// its minimum.
struct ReorderFigures {
    double averageDailySales = 0;
    std::optional<double> daysLeft;  // none when nothing sold in the period
    double suggested = 0;
};

ReorderFigures reorderFigures(double stock, double minimum, double soldInPeriod, int periodDays, int targetDays);

}  // namespace purchasing
