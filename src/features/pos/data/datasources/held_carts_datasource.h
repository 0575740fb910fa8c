#pragma once

#include "core/utils/api_result.h"
#include "features/pos/data/models/held_cart.h"

#include <QFuture>

#include <memory>
#include <optional>
#include <vector>

class DatabaseService;

namespace pos {

// The carts held at this till, in its own file. They are the counter's working state, not
// business writes: no number, no event, nothing another till sees.
class HeldCartsDatasource {
public:
    static constexpr const char* kEmptyCart = "An empty cart cannot be held.";

    explicit HeldCartsDatasource(std::shared_ptr<DatabaseService> database);

    // Stores the cart with its lines in one transaction; answers it as stored.
    QFuture<ApiResult<HeldCart>> hold(HeldCart cart);
    // Every held cart with its lines, the oldest first.
    QFuture<ApiResult<std::vector<HeldCart>>> list();
    // Removes the cart and answers it, so that one cart is resumed once; none when it is gone.
    QFuture<ApiResult<std::optional<HeldCart>>> take(QString id);
    // Removes the cart; true when there was one.
    QFuture<ApiResult<bool>> remove(QString id);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace pos
