#pragma once

#include "core/state/effective_settings.h"
#include "features/pos/data/models/cart_model.h"

#include <QJsonObject>

#include <optional>

// What the journal keeps of a sale's simplified tax invoice: the seller, the lines, the
// totals and the QR code's text, as printed. None while tax invoices are off.
namespace TaxInvoiceContent {

// A sale refused because a field its invoice's QR code carries does not fit it (over 255
// bytes: settings restored or edited by hand, past the check the settings page makes). The
// sale is not recorded: an invoice without its code is no invoice, and the cart stays.
inline constexpr const char* kSellerNameTooLong =
    "The seller's legal name (Arabic) is too long for the tax invoice's QR code.";
inline constexpr const char* kVatNumberTooLong =
    "The VAT registration number is too long for the tax invoice's QR code.";

enum class Refusal { sellerNameTooLong, vatNumberTooLong };
// kSellerNameTooLong or kVatNumberTooLong.
const char* textOf(Refusal refusal);

// The refusal for a sale under these settings; none when its invoice can be issued (or none
// is issued).
std::optional<Refusal> refusal(const EffectiveSettingsValues& settings);

std::optional<QJsonObject> of(const CartModel& cart, const EffectiveSettingsValues& settings);

}  // namespace TaxInvoiceContent
