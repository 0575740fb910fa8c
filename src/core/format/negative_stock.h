#pragma once

#include "core/utils/api_error_model.h"
#include "core/utils/api_result.h"

#include <QString>

#include <map>
#include <stdexcept>
#include <string>

namespace SQLite {
class Database;
}

// The rule "no write leaves a product's stock below zero", for writers that change stock.
namespace NegativeStock {

// The kind of the failure failureOf makes.
enum class Kind { refused };

// Thrown inside a write's transaction, before anything is written.
class Refused : public std::runtime_error {
public:
    Refused(QString productName, double stock);
    QString productName;
    double stock;
};

// Throws Refused for the first product whose stock would fall below zero by its change
// (product id -> change). A rise is never refused, even on a stock already below zero.
void require(SQLite::Database& db, const std::map<std::string, double>& changes);

// The failure a data source answers for a refusal: kind refused and the fixed English text,
// with the product and its stock in the details.
ApiErrorModel failureOf(const Refused& refused);

// What the user reads for a failure: a refusal in the current language, anything else
// as its own text.
QString userMessage(const ApiErrorModel& error);

// Runs a write that may change stock: true once it returns, a refusal as failureOf, any
// other error as its text.
template <typename Write>
ApiResult<bool> attempt(Write&& write) {
    try {
        write();
        return Success<bool>{true};
    } catch (const Refused& refused) {
        return Failure{failureOf(refused)};
    } catch (const std::exception& e) {
        return ApiResult<bool>::failure(QString::fromUtf8(e.what()));
    }
}

}  // namespace NegativeStock
