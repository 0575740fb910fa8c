#pragma once

#include <nlohmann/json.hpp>

#include <QString>

// The business row (id 1) of the "settings" table: the settings the tills of a shop share,
// which travel with the shop's settings events. What the point of sale, its documents and
// the backend sync read.
struct SettingsBusinessData {
    QString storeName;
    QString currency;
    QString currencySymbol;
    bool taxEnabled = false;
    double taxPercentage = 0;
    bool pricesIncludeTax = false;
    // Each with its initializer, so that the first six alone still make a whole value.
    int decimalPrecision = 2;
    // The simplified tax invoice and the Egyptian e-receipt.
    bool issueTaxInvoices = false;
    QString sellerNameArabic{};
    QString sellerNameEnglish{};
    QString vatNumber{};
    QString sellerAddress{};
    QString etaRin{};
    QString etaBranchCode{};
    // The store as receipts and reports head it.
    QString phone{};
    QString email{};
    QString address{};
    QString website{};
    QString taxNumber{};
    QString receiptHeader{};
    QString receiptFooter{};

    // Every column by its name ("store_name", "currency", … "receipt_footer"); flags as 1 and 0.
    nlohmann::ordered_json toMap() const;
    // The first six columns required: texts, flags as integers (true only for 1), the rate
    // any number. The later ones may be missing or null (a row no till filled yet): their
    // defaults above. Throws std::runtime_error naming the column that does not fit.
    static SettingsBusinessData fromMap(const nlohmann::ordered_json& row);

    bool operator==(const SettingsBusinessData&) const = default;
};
