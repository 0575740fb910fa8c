#include "features/pos/data/models/tax_invoice_content.h"

#include "core/utils/tax_invoice_code.h"
#include "core/utils/vat.h"

#include <QJsonArray>

namespace TaxInvoiceContent {

const char* textOf(Refusal refusal) {
    return refusal == Refusal::sellerNameTooLong ? kSellerNameTooLong : kVatNumberTooLong;
}

std::optional<Refusal> refusal(const EffectiveSettingsValues& settings) {
    if (!settings.issueTaxInvoices) return std::nullopt;
    if (!TaxInvoiceCode::fits(settings.sellerNameArabic.trimmed())) return Refusal::sellerNameTooLong;
    if (!TaxInvoiceCode::fits(settings.vatNumber.trimmed())) return Refusal::vatNumberTooLong;
    return std::nullopt;
}

std::optional<QJsonObject> of(const CartModel& cart, const EffectiveSettingsValues& settings) {
    if (!settings.issueTaxInvoices) return std::nullopt;
    const int decimals = std::clamp(settings.decimalPlaces, 0, 6);
    const qint64 including = Vat::toUnits(cart.totals.totalAmount, decimals);
    const qint64 vat = Vat::toUnits(cart.totals.taxAmount, decimals);
    const auto amount = [decimals](qint64 units) { return TaxInvoiceCode::amountText(units, decimals); };
    // Each line's total by the VAT rule, in its price's basis, as the receipt prints it.
    const bool inclusive = Vat::toUnits(cart.totals.subtotal, decimals) == including;
    std::vector<Vat::LineInput> inputs;
    for (const CartItemModel& item : cart.items) inputs.push_back({item.price(), item.quantity});
    const Vat::Result rule = Vat::compute(inputs, cart.totals.taxPercentage, inclusive, decimals);
    QJsonArray lines;
    for (std::size_t i = 0; i < cart.items.size(); ++i) {
        const CartItemModel& item = cart.items[i];
        const qint64 total = inclusive ? rule.lines[i].including : rule.lines[i].excluding;
        lines.append(QJsonObject{{QStringLiteral("name"), item.product->name},
                                 {QStringLiteral("quantity"), item.quantity},
                                 {QStringLiteral("unitPrice"), item.price()},
                                 {QStringLiteral("total"), amount(total)}});
    }
    const QString timeStamp = TaxInvoiceCode::timeStampOf(cart.createdAt);
    return QJsonObject{
        {QStringLiteral("sellerName"), settings.sellerNameArabic.trimmed()},
        {QStringLiteral("sellerNameEnglish"), settings.sellerNameEnglish.trimmed()},
        {QStringLiteral("sellerAddress"), settings.sellerAddress.trimmed()},
        {QStringLiteral("vatNumber"), settings.vatNumber.trimmed()},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("vatRate"), cart.totals.taxEnabled ? cart.totals.taxPercentage : 0.0},
        {QStringLiteral("excludingVat"), amount(including - vat)},
        {QStringLiteral("vat"), amount(vat)},
        {QStringLiteral("includingVat"), amount(including)},
        {QStringLiteral("code"),
         TaxInvoiceCode::encode({settings.sellerNameArabic.trimmed(), settings.vatNumber.trimmed(), timeStamp,
                                 amount(including), amount(vat)})
             .value_or(QString())},
    };
}

}  // namespace TaxInvoiceContent
