#pragma once

#include <QString>

#include <vector>

// One row of the insight card's best sellers.
struct TopSellingProduct {
    QString name;
    int units = 0;

    bool operator==(const TopSellingProduct&) const = default;
};

// What the completed sales of one local day add up to.
struct SalesInsight {
    double unitsSold = 0;
    double salesAmount = 0;
    std::vector<TopSellingProduct> topProducts;  // at most three, most units first

    bool operator==(const SalesInsight&) const = default;
};
