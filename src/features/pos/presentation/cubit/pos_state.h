#pragma once

#include "core/utils/failure_kind.h"
#include "features/pos/data/models/cart_model.h"
#include "features/pos/data/models/pos_product.h"
#include "features/pos/data/models/sale_payment.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

enum class PosStatus { initial, loading, success, failure };
enum class ActionStatus { none, addItem, increaseQuantity, decreaseQuantity, setQuantity, removeItem, completeSale };

using PosProductPtr = std::shared_ptr<const PosProduct>;
// Shared and never changed once published; compared element by element, products by identity.
using PosProductList = std::shared_ptr<const std::vector<PosProductPtr>>;
using CartPtr = std::shared_ptr<const CartModel>;

struct PosStateChanges;

struct PosState {
    PosStatus status = PosStatus::initial;
    ActionStatus actionStatus = ActionStatus::none;
    CartPtr cart{};               // none before the first add and after a completed sale
    CompletedSalePtr lastSale{};  // the sale completed last, for its receipt
    std::optional<QString> errorMessage{};
    FailureKind errorKind{};  // the kind of the failure errorMessage tells, when known
    PosProductList allProducts = std::make_shared<const std::vector<PosProductPtr>>();
    PosProductList filteredProducts = allProducts;
    QString searchQuery;
    QString category;  // the chosen category's name; empty: every category

    int totalItems() const { return cart ? cart->totalItems() : 0; }
    double totalQuantity() const { return cart ? cart->totalQuantity() : 0; }

    // resetCart wins over cart, clearError over errorMessage.
    PosState copyWith(const PosStateChanges& changes) const;
    // For logs: status, action, counts, total, error, "query" and the list lengths.
    QString toString() const;

    bool operator==(const PosState& other) const;
};

struct PosStateChanges {
    std::optional<PosStatus> status{};
    std::optional<ActionStatus> actionStatus{};
    CartPtr cart{};
    bool resetCart = false;
    CompletedSalePtr lastSale{};
    std::optional<QString> errorMessage{};
    FailureKind errorKind{};  // taken with errorMessage
    bool clearError = false;
    PosProductList allProducts{};
    PosProductList filteredProducts{};
    std::optional<QString> searchQuery{};
    std::optional<QString> category{};
};
