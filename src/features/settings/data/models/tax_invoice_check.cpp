#include "features/settings/data/models/tax_invoice_check.h"

#include "core/utils/tax_invoice_code.h"

namespace TaxInvoiceCheck {

std::optional<const char*> nameProblem(const QString& name) {
    if (!TaxInvoiceCode::fits(name.trimmed())) return "settings.taxInvoice.nameTooLong";
    return std::nullopt;
}

std::optional<const char*> arabicNameProblem(const CurrencyTaxSettings& settings) {
    if (auto tooLong = nameProblem(settings.sellerNameArabic)) return tooLong;
    if (settings.issueTaxInvoices && settings.sellerNameArabic.trimmed().isEmpty())
        return "settings.taxInvoice.nameRequired";
    return std::nullopt;
}

std::optional<const char*> vatNumberProblem(const CurrencyTaxSettings& settings) {
    const QString number = settings.vatNumber.trimmed();
    if (number.isEmpty())
        return settings.issueTaxInvoices ? std::optional<const char*>("settings.taxInvoice.vatNumberRequired")
                                         : std::nullopt;
    if (settings.currency == QLatin1String("SAR") && !TaxInvoiceCode::isSaudiVatNumber(number))
        return "settings.taxInvoice.vatNumberInvalid";
    if (!TaxInvoiceCode::fits(number)) return "settings.taxInvoice.vatNumberInvalid";
    return std::nullopt;
}

std::optional<const char*> problem(const CurrencyTaxSettings& settings) {
    if (auto arabic = arabicNameProblem(settings)) return arabic;
    if (auto english = nameProblem(settings.sellerNameEnglish)) return english;
    return vatNumberProblem(settings);
}

}  // namespace TaxInvoiceCheck
