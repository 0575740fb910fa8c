#pragma once

#include "features/purchasing/data/models/purchase_order.h"
#include "features/purchasing/data/models/reorder_suggestion.h"

namespace purchasing {

// One draft per supplier of the suggestions, in their order, with the products it supplied
// last, each with its suggested quantity and its latest receipt's cost. Products never
// received, and those with nothing to order, are left out.
QList<OrderInput> draftsFrom(const QList<ReorderSuggestion>& suggestions);

}  // namespace purchasing
