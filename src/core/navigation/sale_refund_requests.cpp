#include "core/navigation/sale_refund_requests.h"

#include "core/navigation/app_hook.h"

namespace SaleRefundRequests {

namespace {
struct SaleRefundRequestsTag;
Opener& opener() { return appHook<SaleRefundRequestsTag, Opener>(); }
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
