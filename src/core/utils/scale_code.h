#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// The EAN-13 codes a weighing scale prints on its labels: a prefix (the 20-29 range is kept
// for them), the item's code, then its weight or price, and the EAN-13 check digit; a price
// may carry a check digit of its own just before it. How a shop's scales lay the digits out
// is a setting of one or more patterns; every place that takes scans reads them here.
namespace ScaleCode {

enum class Value {
    grams,  // the weight in grams: the quantity in kilograms
    units,  // the quantity in the product's unit, with `decimals` decimals
    price,  // the price, with `decimals` decimals
};

struct Pattern {
    QString prefix = QStringLiteral("20");  // digits, or a range of one length: "20-29"
    int itemDigits = 5;
    int valueDigits = 5;
    Value value = Value::grams;
    int decimals = 3;              // units and price only
    bool priceCheckDigit = false;  // price only, with 4 or 5 value digits

    bool operator==(const Pattern&) const = default;
};

enum class Fault {
    none,
    prefix,           // not digits, or a range whose ends differ in length or run backwards
    length,           // prefix, item, price check and value digits do not make the 12 before the check digit
    priceCheckDigit,  // a price check digit on a weight, or on a value of other than 4 or 5 digits
    decimals,         // more decimals than value digits, or more than 6
};
Fault fault(const Pattern& pattern);

// The patterns as the settings keep them (a JSON array), and back; what does not read is
// left out.
QString toText(const std::vector<Pattern>& patterns);
std::vector<Pattern> fromText(const QString& text);

// The EAN-13 check digit of twelve digits.
int eanCheckDigit(QStringView twelveDigits);
// The check digit of a price of four or five digits; -1 for another length or a non-digit.
int priceCheckDigit(QStringView digits);

struct Reading {
    enum class Status {
        notScale,  // no pattern's prefix, or not 13 digits
        read,
        wrongCheckDigit,       // a pattern's code whose EAN-13 check digit is wrong
        wrongPriceCheckDigit,  // its price check digit is wrong
    };
    Status status = Status::notScale;
    QString item;  // the item code's digits as printed
    Value value = Value::grams;
    qint64 number = 0;  // the value's digits
    int decimals = 0;   // of number: 3 for grams (read as kilograms)

    double amount() const;  // number with its decimals
};

// The first pattern whose prefix and length fit, faulty patterns skipped.
Reading read(const QString& code, const std::vector<Pattern>& patterns);

// Whether a product's code (its barcode or SKU) names the item: the same digits, leading
// zeros aside.
bool sameItem(const QString& productCode, const QString& item);

// Quantities of a price code are kept to this many decimals.
inline constexpr int kQuantityDecimals = 3;

struct Line {
    double quantity = 0;
    double unitPrice = 0;
};
// The line a reading makes for a product sold at unitPrice. A weight: that quantity at that
// price. A price: the quantity it buys at that price, to kQuantityDecimals (to six decimals
// when no unit price brings that quantity to the price in the code); when that quantity at
// that price does not come to the price in the code after the money's rounding, the line's
// unit price becomes the one that does, so the line's total is the price in the code. None for a zero quantity or a price code on a product without a price.
std::optional<Line> lineOf(const Reading& reading, double unitPrice, int moneyDecimals);

// The unit price at which quantity comes to amount (smallest units of the money) after the
// money's rounding: preferred when it does, else the one nearest amount / quantity that
// does (to six decimals), else the nearest.
double unitPriceFor(qint64 amount, double quantity, double preferred, int moneyDecimals);

// A scanned code read as a label and its item found among the items a field offers.
struct Found {
    enum class Refusal {
        none,
        checkDigit,       // the label's EAN-13 check digit is wrong
        priceCheckDigit,  // its price's check digit is wrong
        noItem,           // no item has the label's item code
        noQuantity,       // a weight of nothing, or a price on an item without a price
    };
    bool label = false;  // false: no pattern reads the code, and nothing else is set
    Refusal refusal = Refusal::none;
    QString item;
    qsizetype index = -1;  // the item found, when not refused
    Line line;
};
// hasCode(i, item): whether item i has the item code (see sameItem); priceOf(i): its unit price.
Found find(const QString& code, const std::vector<Pattern>& patterns, qsizetype count,
           const std::function<bool(qsizetype, const QString&)>& hasCode,
           const std::function<double(qsizetype)>& priceOf, int moneyDecimals);

}  // namespace ScaleCode
