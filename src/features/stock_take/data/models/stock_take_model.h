#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace stock_take {

// Which products a count covers.
enum class Scope { all, category, supplier };

QString scopeName(Scope scope);  // stored value: "all", "category", "supplier"
Scope scopeFromName(const QString& name);

struct ScopeChoice {
    Scope scope = Scope::all;
    QString id;    // the category's or supplier's id; empty for the whole shop
    QString name;  // as shown; empty for the whole shop

    bool operator==(const ScopeChoice&) const = default;
};

// One product of a count. The stock it should hold is its stock at the start plus every
// change of that stock since; a count is compared with the stock expected when it was made,
// so what was sold after the product was counted is not taken for a loss.
struct StockTakeLine {
    QString productId;
    QString name;
    QString sku;
    std::optional<QString> barcode;
    QString categoryName;
    QString unitName;
    double snapshot = 0;          // stock when the count started
    double movedSinceStart = 0;   // changes of the stock since the start
    double movedBeforeCount = 0;  // those made before the product's count was last changed
    std::optional<double> counted;
    double costPrice = 0;

    double expected() const { return snapshot + movedSinceStart; }
    double expectedAtCount() const { return snapshot + movedBeforeCount; }
    bool isCounted() const { return counted.has_value(); }
    // Counted minus expected at the count; 0 when not counted.
    double variance() const { return counted ? *counted - expectedAtCount() : 0; }
    double varianceValue() const { return variance() * costPrice; }
};

struct StockTakeTotals {
    int lines = 0;
    int counted = 0;
    int withVariance = 0;
    double shortageUnits = 0;  // 0 or below
    double surplusUnits = 0;   // 0 or above
    double shortageValue = 0;
    double surplusValue = 0;
    double netValue() const { return shortageValue + surplusValue; }
};

struct StockTake {
    QString id;
    ScopeChoice scope;
    bool blind = false;
    bool posted = false;
    QDateTime startedAt;
    std::optional<QDateTime> postedAt;
    QString adjustmentId;              // the adjustment its posting wrote
    std::vector<StockTakeLine> lines;  // in the order the count listed them

    StockTakeTotals totals() const;
    const StockTakeLine* line(const QString& productId) const;
    // A blind count shows neither the stock expected nor the variances until it is posted.
    bool hidesExpected() const { return blind && !posted; }
};

// A count as the list of counts shows it.
struct StockTakeSummary {
    QString id;
    ScopeChoice scope;
    bool blind = false;
    bool posted = false;
    QDateTime startedAt;
    int lines = 0;
    int counted = 0;

    bool operator==(const StockTakeSummary&) const = default;
};

}  // namespace stock_take
