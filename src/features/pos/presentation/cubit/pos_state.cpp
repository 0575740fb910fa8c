#include "features/pos/presentation/cubit/pos_state.h"

namespace {

bool sameProducts(const PosProductList& a, const PosProductList& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

const char* statusName(PosStatus status) {
    switch (status) {
    case PosStatus::initial: return "initial";
    case PosStatus::loading: return "loading";
    case PosStatus::success: return "success";
    case PosStatus::failure: return "failure";
    }
    return "";
}

const char* actionName(ActionStatus action) {
    switch (action) {
    case ActionStatus::none: return "none";
    case ActionStatus::addItem: return "addItem";
    case ActionStatus::increaseQuantity: return "increaseQuantity";
    case ActionStatus::decreaseQuantity: return "decreaseQuantity";
    case ActionStatus::setQuantity: return "setQuantity";
    case ActionStatus::removeItem: return "removeItem";
    case ActionStatus::completeSale: return "completeSale";
    }
    return "";
}

}  // namespace

PosState PosState::copyWith(const PosStateChanges& changes) const {
    PosState next = *this;
    if (changes.status) next.status = *changes.status;
    if (changes.actionStatus) next.actionStatus = *changes.actionStatus;
    if (changes.resetCart) {
        next.cart.reset();
    } else if (changes.cart) {
        next.cart = changes.cart;
    }
    if (changes.lastSale) next.lastSale = changes.lastSale;
    if (changes.clearError) {
        next.errorMessage.reset();
        next.errorKind = {};
    } else if (changes.errorMessage) {
        next.errorMessage = changes.errorMessage;
        next.errorKind = changes.errorKind;
    }
    if (changes.allProducts) next.allProducts = changes.allProducts;
    if (changes.filteredProducts) next.filteredProducts = changes.filteredProducts;
    if (changes.searchQuery) next.searchQuery = *changes.searchQuery;
    if (changes.category) next.category = *changes.category;
    return next;
}

QString PosState::toString() const {
    return QStringLiteral("PosState(status: %1, actionStatus: %2, totalItems: %3, totalQuantity: %4, totalAmount: %5, "
                          "errorMessage: %6, searchQuery: \"%7\", allProducts: %8, filteredProducts: %9)")
        .arg(QLatin1String(statusName(status)), QLatin1String(actionName(actionStatus)))
        .arg(totalItems())
        .arg(totalQuantity())
        .arg(cart ? cart->totals.totalAmount : 0.0)
        .arg(errorMessage.value_or(QStringLiteral("null")), searchQuery)
        .arg(allProducts ? allProducts->size() : 0)
        .arg(filteredProducts ? filteredProducts->size() : 0);
}

bool PosState::operator==(const PosState& other) const {
    return status == other.status && actionStatus == other.actionStatus && cart == other.cart &&
           lastSale == other.lastSale && errorMessage == other.errorMessage && errorKind == other.errorKind &&
           sameProducts(allProducts, other.allProducts) && sameProducts(filteredProducts, other.filteredProducts) &&
           searchQuery == other.searchQuery && category == other.category;
}
