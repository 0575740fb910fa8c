#include "features/product/presentation/widgets/product_form_utils.h"

#include "core/format/number_input.h"
#include "core/localization/localization.h"

#include <QLocale>

#include <cmath>

QString stockStatusLabel(StatusType type) {
    switch (type) {
    case StatusType::lowStock: return trKey("products.statusLowStock");
    case StatusType::outOfStock: return trKey("products.statusOutOfStock");
    default: return trKey("products.statusInStock");
    }
}

std::optional<QString> nonNegativeValidator(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    return NumberInput::check(*value, NumberInput::Rules{.allowEmpty = true});
}

std::optional<QString> stockQuantityValidator(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    return NumberInput::check(*value, NumberInput::Rules{.allowEmpty = true, .maxDecimals = 3});
}

QString formatStockDisplay(const std::optional<QString>& unit, double stock) {
    QString text = stock == std::floor(stock) && std::isfinite(stock) ? QString::number(stock, 'f', 0)
                                                                      : QString::number(stock, 'f', 2);
    if (unit && !unit->isEmpty()) text += QLatin1Char(' ') + *unit;
    return text;
}

double parseNumberOrZero(const QString& text) {
    return NumberInput::read(text, NumberInput::Rules{.allowEmpty = true}).value;
}

StatusType previewStockStatus(double stock, double minStock) {
    if (stock == 0) return StatusType::outOfStock;
    if (!(minStock > 0) || stock > minStock) return StatusType::inStock;
    return StatusType::lowStock;
}

QString numberInputText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Fixed notation: the fields do not read exponents back.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString generatedSku(qint64 epochMs) { return QStringLiteral("PRD-") + QString::number(epochMs % 100000); }
