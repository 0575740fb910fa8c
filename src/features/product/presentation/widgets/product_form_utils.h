#pragma once

#include "core/format/status_type.h"

#include <QString>

#include <optional>

// The three stock kinds' labels in the current language.
QString stockStatusLabel(StatusType type);

// The rule of the price fields: blank passes; otherwise a number the user may type for
// money (0 or more, below the shared input limit).
std::optional<QString> nonNegativeValidator(const std::optional<QString>& value);
// The rule of the stock fields: as for prices, with at most three decimals.
std::optional<QString> stockQuantityValidator(const std::optional<QString>& value);

// "12 pcs", "2.50 kg", "3.33": whole figures without decimals, others with two.
QString formatStockDisplay(const std::optional<QString>& unit, double stock);

// A field's text as a number; blank or anything the fields refuse counts as 0.
double parseNumberOrZero(const QString& text);

// The live stock kind of the forms: 0 is out of stock, no minimum or above it is in stock.
StatusType previewStockStatus(double stock, double minStock);

// A stored figure as the forms fill it in: 12 for 12.0, 12.5 for 12.5.
QString numberInputText(double value);

// "PRD-" and the epoch milliseconds modulo 100000, without leading zeros.
QString generatedSku(qint64 epochMs);
