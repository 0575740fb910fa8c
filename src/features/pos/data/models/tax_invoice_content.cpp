#include "features/pos/data/models/tax_invoice_content.h"

#include "core/utils/tax_invoice_code.h"
#include "core/utils/vat.h"

#include <QJsonArray>

namespace TaxInvoiceContent {

std::optional<QJsonObject> of(const CartModel& cart, const EffectiveSettingsValues& settings) {
    if (!settings.issueTaxInvoices) return std::nullopt;
    const int decimals = std::clamp(settings.decimalPlaces, 0, 6);
    const qint64 including = Vat::toUnits(cart.totals.totalAmount, decimals);
    const qint64 vat = Vat::toUnits(cart.totals.taxAmount, decimals);
    const auto amount = [decimals](qint64 units) { return TaxInvoiceCode::amountText(units, decimals); };
    QJsonArray lines;
    for (const CartItemModel& item : cart.items)
        lines.append(QJsonObject{{QStringLiteral("name"), item.product->name},
                                 {QStringLiteral("quantity"), double(item.quantity)},
                                 {QStringLiteral("unitPrice"), item.product->sellingPrice}});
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
