#include "core/navigation/sale_refund_requests.h"

namespace SaleRefundRequests {

namespace {
Opener& opener() {
    static Opener instance;
    return instance;
}
}  // namespace

void setOpener(Opener value) { opener() = std::move(value); }

bool available() { return bool(opener()); }

QCoro::Task<bool> open(QWidget* parent, QString saleId) {
    if (!opener()) co_return false;
    Opener run = opener();
    auto refunding = run(parent, std::move(saleId));
    co_return co_await refunding;
}

}  // namespace SaleRefundRequests
