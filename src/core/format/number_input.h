#pragma once

#include "core/utils/typed_number_limit.h"

#include <QString>

#include <optional>

// A number the user typed: a quantity, a price or a cost. Only plain decimal text is a
// number here ("12", "-4", "2.5", ".5", "+3"): never "nan", "inf", exponents, thousands
// separators or "2..5". Its magnitude stays below kLimit, so sums over a form's lines fit
// any type they are kept in, and the database never meets a value it cannot store.
namespace NumberInput {

inline constexpr double kLimit = kTypedNumberLimit;

enum class Problem { empty, invalid, negative, tooLarge, notWhole, tooManyDecimals };

struct Rules {
    bool allowNegative = false;
    bool allowEmpty = false;  // a blank text reads as 0
    int maxDecimals = -1;     // below 0: any number of decimals
};

// A price or a cost: 0 or more.
inline constexpr Rules kMoney{};
// A stock quantity: 0 or more, at most three decimals.
inline constexpr Rules kQuantity{.maxDecimals = 3};

struct Result {
    double value = 0;
    std::optional<Problem> problem{};
    bool ok() const { return !problem; }
};

// Surrounding blanks are ignored; trailing zeros of the decimals do not count.
Result read(const QString& text, Rules rules);
// The translated message for the field that holds the text.
QString message(Problem problem, Rules rules);
// The message for the text, or none when it is acceptable.
std::optional<QString> check(const QString& text, Rules rules);

}  // namespace NumberInput
