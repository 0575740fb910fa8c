#pragma once

#include <nlohmann/json.hpp>

#include <QString>

// The business row (id 1) of the "settings" table: what the point of sale and the
// backend sync read.
struct SettingsBusinessData {
    QString storeName;
    QString currency;
    QString currencySymbol;
    bool taxEnabled = false;
    double taxPercentage = 0;
    bool pricesIncludeTax = false;

    // "store_name", "currency", "currency_symbol", "tax_enabled", "tax_percentage",
    // "prices_include_tax", in this order; flags as 1 and 0.
    nlohmann::ordered_json toMap() const;
    // Texts required, flags must be integers (true only for 1), the rate any number.
    // Throws std::runtime_error naming the column that does not fit.
    static SettingsBusinessData fromMap(const nlohmann::ordered_json& row);

    bool operator==(const SettingsBusinessData&) const = default;
};
