#include "core/format/negative_stock.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace NegativeStock {

Refused::Refused(QString name, double stockNow)
    : std::runtime_error("Stock of \"" + name.toStdString() + "\" cannot go below zero."),
      productName(std::move(name)),
      stock(stockNow) {}

void require(SQLite::Database& db, const std::map<std::string, double>& changes) {
    SQLite::Statement query(db, "SELECT name, current_stock FROM products WHERE id = ?");
    for (const auto& [productId, change] : changes) {
        if (change >= 0) continue;
        query.bind(1, productId);
        if (query.executeStep()) {
            const double stock = query.getColumn(1).getDouble();
            // A thousandth below zero is rounding, not a shortage.
            if (stock + change < -1e-9) throw Refused(QString::fromStdString(query.getColumn(0).getString()), stock);
        }
        query.reset();
    }
}

ApiErrorModel failureOf(const Refused& refused) {
    nlohmann::ordered_json details = {{"product", refused.productName.toStdString()}, {"stock", refused.stock}};
    ApiErrorModel error(QString::fromUtf8(refused.what()), std::nullopt, std::move(details));
    error.kind = Kind::refused;
    return error;
}

QString userMessage(const ApiErrorModel& error) {
    const auto& details = error.details;
    if (!error.kind.is(Kind::refused) || !details || !details->is_object()) return error.message;
    const QString product = QString::fromStdString(details->value("product", std::string()));
    const double stock = details->value("stock", 0.0);
    return trKey(
        "inventoryRules.negativeStockRefused",
        {{QStringLiteral("name"), product}, {QStringLiteral("stock"), CurrencyFormatter::formatNumber(stock, 3)}});
}

}  // namespace NegativeStock
