#include "features/purchasing/domain/rules/order_drafts.h"

#include <cmath>

namespace purchasing {

QList<OrderInput> draftsFrom(const QList<ReorderSuggestion>& suggestions) {
    QList<OrderInput> drafts;
    for (const ReorderSuggestion& s : suggestions) {
        const auto quantity = static_cast<qint64>(std::ceil(s.figures.suggested));
        if (s.supplierId.isEmpty() || quantity <= 0) continue;
        if (drafts.isEmpty() || drafts.last().supplierId != s.supplierId)
            drafts.append(OrderInput{s.supplierId, {}, {}});
        drafts.last().lines.append({s.productId, quantity, s.lastCost});
    }
    return drafts;
}

}  // namespace purchasing
