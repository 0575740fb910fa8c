#include "features/pos/data/models/eta_receipt_content.h"

#include "core/utils/vat.h"

namespace EtaReceiptContent {

bool applies(const EffectiveSettingsValues& settings) {
    return settings.currencyCode == QLatin1String("EGP") && EtaReceipt::isRin(settings.etaRin.trimmed()) &&
           EtaReceipt::isBranchCode(settings.etaBranchCode.trimmed());
}

std::optional<EtaReceipt::Input> of(const CartModel& cart, PaymentMethod method,
                                    const EffectiveSettingsValues& settings) {
    if (!applies(settings)) return std::nullopt;
    const int decimals = std::clamp(settings.decimalPlaces, 0, 6);
    EtaReceipt::Input input;
    input.issuedAt = cart.createdAt;
    input.currency = settings.currencyCode;
    input.decimals = decimals;
    input.seller.rin = settings.etaRin.trimmed();
    input.seller.branchCode = settings.etaBranchCode.trimmed();
    input.seller.name = settings.sellerNameArabic.trimmed();
    input.vatRate = cart.totals.taxEnabled ? cart.totals.taxPercentage : 0;
    input.paymentMethod = method == PaymentMethod::card ? QStringLiteral("V") : QStringLiteral("C");
    // The lines' VAT by the rule the counter's totals follow, in their prices' basis.
    const bool inclusive =
        Vat::toUnits(cart.totals.subtotal, decimals) == Vat::toUnits(cart.totals.totalAmount, decimals);
    std::vector<Vat::LineInput> inputs;
    for (const CartItemModel& item : cart.items) inputs.push_back({item.price(), double(item.quantity)});
    const Vat::Result rule = Vat::compute(inputs, input.vatRate, inclusive, decimals);
    for (std::size_t i = 0; i < cart.items.size(); ++i) {
        const PosProduct& product = *cart.items[i].product;
        EtaReceipt::Line line;
        line.code = product.sku.value_or(product.barcode.value_or(product.productId));
        line.description = product.name;
        line.quantity = double(cart.items[i].quantity);
        line.net = rule.lines[i].excluding;
        line.vat = rule.lines[i].vat;
        input.lines.push_back(line);
    }
    return input;
}

}  // namespace EtaReceiptContent
