#include "features/settings/data/models/settings_business_data.h"

#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

const Json& column(const Json& row, const char* name) {
    if (!row.is_object() || !row.contains(name))
        throw std::runtime_error(std::string("settings row: missing \"") + name + "\"");
    return row.at(name);
}

bool present(const Json& row, const char* name) {
    return row.is_object() && row.contains(name) && !row.at(name).is_null();
}

QString text(const Json& row, const char* name) {
    const Json& value = column(row, name);
    if (!value.is_string()) throw std::runtime_error(std::string("settings row: \"") + name + "\" is not a text");
    return QString::fromStdString(value.get<std::string>());
}

bool flag(const Json& row, const char* name) {
    const Json& value = column(row, name);
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("settings row: \"") + name + "\" is not an integer");
    return value.get<long long>() == 1;
}

void optionalText(const Json& row, const char* name, QString& into) {
    if (present(row, name)) into = text(row, name);
}

}  // namespace

Json SettingsBusinessData::toMap() const {
    Json map = Json::object();
    map["store_name"] = storeName.toStdString();
    map["currency"] = currency.toStdString();
    map["currency_symbol"] = currencySymbol.toStdString();
    map["tax_enabled"] = taxEnabled ? 1 : 0;
    map["tax_percentage"] = taxPercentage;
    map["prices_include_tax"] = pricesIncludeTax ? 1 : 0;
    map["decimal_precision"] = decimalPrecision;
    map["issue_tax_invoices"] = issueTaxInvoices ? 1 : 0;
    map["seller_name_arabic"] = sellerNameArabic.toStdString();
    map["seller_name_english"] = sellerNameEnglish.toStdString();
    map["vat_number"] = vatNumber.toStdString();
    map["seller_address"] = sellerAddress.toStdString();
    map["eta_rin"] = etaRin.toStdString();
    map["eta_branch_code"] = etaBranchCode.toStdString();
    map["store_phone"] = phone.toStdString();
    map["store_email"] = email.toStdString();
    map["store_address"] = address.toStdString();
    map["store_website"] = website.toStdString();
    map["store_tax_number"] = taxNumber.toStdString();
    map["receipt_header"] = receiptHeader.toStdString();
    map["receipt_footer"] = receiptFooter.toStdString();
    return map;
}

SettingsBusinessData SettingsBusinessData::fromMap(const Json& row) {
    SettingsBusinessData data;
    data.storeName = text(row, "store_name");
    data.currency = text(row, "currency");
    data.currencySymbol = text(row, "currency_symbol");
    data.taxEnabled = flag(row, "tax_enabled");
    const Json& rate = column(row, "tax_percentage");
    if (!rate.is_number()) throw std::runtime_error("settings row: \"tax_percentage\" is not a number");
    data.taxPercentage = rate.get<double>();
    data.pricesIncludeTax = flag(row, "prices_include_tax");
    if (present(row, "decimal_precision")) {
        const Json& decimals = column(row, "decimal_precision");
        if (!decimals.is_number_integer() || decimals.get<long long>() < 0 || decimals.get<long long>() > 1000)
            throw std::runtime_error("settings row: \"decimal_precision\" is not a count of decimals");
        data.decimalPrecision = static_cast<int>(decimals.get<long long>());
    }
    if (present(row, "issue_tax_invoices")) data.issueTaxInvoices = flag(row, "issue_tax_invoices");
    optionalText(row, "seller_name_arabic", data.sellerNameArabic);
    optionalText(row, "seller_name_english", data.sellerNameEnglish);
    optionalText(row, "vat_number", data.vatNumber);
    optionalText(row, "seller_address", data.sellerAddress);
    optionalText(row, "eta_rin", data.etaRin);
    optionalText(row, "eta_branch_code", data.etaBranchCode);
    optionalText(row, "store_phone", data.phone);
    optionalText(row, "store_email", data.email);
    optionalText(row, "store_address", data.address);
    optionalText(row, "store_website", data.website);
    optionalText(row, "store_tax_number", data.taxNumber);
    optionalText(row, "receipt_header", data.receiptHeader);
    optionalText(row, "receipt_footer", data.receiptFooter);
    return data;
}
