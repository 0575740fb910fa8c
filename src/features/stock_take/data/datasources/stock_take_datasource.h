#pragma once

#include "core/utils/api_result.h"
#include "features/stock_take/data/models/stock_take_model.h"

#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

class DatabaseService;

namespace stock_take {

// The counts of the shop's stock on the database worker. Every change of a count is
// written at once, so a count left open continues where it was after a restart.
class StockTakeDatasource {
public:
    explicit StockTakeDatasource(std::shared_ptr<DatabaseService> database);

    // The fixed texts of the refusals; the screen shows them translated.
    // What a count's write was refused for; each comes with its text below.
    enum class Refusal {
        nothingToCount,
        alreadyPosted,
        unknownCode,
        notInCount,
        notWholeUnits,
        badQuantity,
        noSuchCount
    };
    static constexpr const char* kNothingToCount = "No products to count.";
    static constexpr const char* kAlreadyPosted = "This count has already been posted.";
    static constexpr const char* kUnknownCode = "No product has this code.";
    static constexpr const char* kNotInCount = "This product is not part of this count.";
    static constexpr const char* kNotWholeUnits = "A variance is not a whole number of units.";
    static constexpr const char* kBadQuantity = "A count is a number from 0 up.";
    static constexpr const char* kNoSuchCount = "This count is no longer stored.";

    // The categories and the suppliers a count can cover, each by name.
    QFuture<ApiResult<QList<ScopeChoice>>> scopes();
    // Starts a count of the scope's products with their stock as it stands; answers its id.
    // A supplier's products are those whose latest receipt came from it.
    QFuture<ApiResult<QString>> start(ScopeChoice scope, bool blind);
    // Every count, the open ones first, then the newest first.
    QFuture<ApiResult<QList<StockTakeSummary>>> list();
    QFuture<ApiResult<StockTake>> load(QString id);
    // Reads which products the open blind counts cover and publishes them (BlindCounts), for
    // the screens that would show their stock; starting, posting and listing counts do too.
    QFuture<void> publishBlindCounts();
    // Adds quantity to the count of the product whose barcode or SKU is code; answers its id.
    QFuture<ApiResult<QString>> addByCode(QString id, QString code, double quantity);
    // Sets (or, with nothing, clears) a product's count.
    QFuture<ApiResult<bool>> setCount(QString id, QString productId, std::optional<double> counted);
    // Writes one stock adjustment with a line per variance and marks the count posted, in
    // one transaction; answers the adjustment's id. Refused once posted.
    QFuture<ApiResult<QString>> post(QString id, QString postedBy, bool allowNegativeStock);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace stock_take
