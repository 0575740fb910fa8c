#pragma once

#include "core/state/effective_settings.h"
#include "features/pos/data/models/cart_model.h"

#include <QJsonObject>

#include <optional>

// What the journal keeps of a sale's simplified tax invoice: the seller, the lines, the
// totals and the QR code's text, as printed. None while tax invoices are off.
namespace TaxInvoiceContent {

std::optional<QJsonObject> of(const CartModel& cart, const EffectiveSettingsValues& settings);

}  // namespace TaxInvoiceContent
