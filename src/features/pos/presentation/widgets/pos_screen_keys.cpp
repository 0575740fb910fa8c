// The counter's function keys, their help and the held carts, wired into the selling page.
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/navigation/sale_refund_requests.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/pos/presentation/cubit/sales_insight_cubit.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/pos/presentation/sections/held_carts.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/checkout_widgets.h"
#include "features/pos/presentation/widgets/counter_keys.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/shifts/presentation/widgets/shift_strip.h"

#include <QPointer>

namespace pos {

void PosScreen::buildCounterKeys() {
    // A key does what a click on its button would, and only while that button takes one. The
    // cart is read as the key is pressed: a language switch builds it anew.
    auto press = [](QAbstractButton* button) {
        if (button->isEnabled()) button->click();
    };
    std::map<CounterKey, std::function<void()>> actions{
        {CounterKey::help, [this] { showKeysHelp(); }},
        {CounterKey::cash, [this, press] { press(cart_->paymentButtons()->tile(PaymentMethod::cash)); }},
        {CounterKey::card, [this, press] { press(cart_->paymentButtons()->tile(PaymentMethod::card)); }},
        {CounterKey::split, [this, press] { press(cart_->paymentButtons()->splitButton()); }},
        {CounterKey::reprint, [this, press] { press(cart_->paymentButtons()->printButton()); }},
        {CounterKey::drawer,
         [this, press] {
             if (drawerButton_->isEnabled())
                 press(drawerButton_);
             else
                 AppSnackBar::showError(this, drawerButton_->toolTip());
         }},
        {CounterKey::refundLine, [this] { refundFromLastSale(); }},
        {CounterKey::complete, [this, press] { press(cart_->completeButton()); }},
    };
    keys_ = new CounterKeys(this, std::move(actions), [this] {
        if (completed_ && completed_->isVisible()) completed_->reject();
    });
    showCartKeyHints();
}

void PosScreen::showCartKeyHints() {
    PaymentButtons* payment = cart_->paymentButtons();
    showKeyHint(payment->tile(PaymentMethod::cash), CounterKey::cash);
    showKeyHint(payment->tile(PaymentMethod::card), CounterKey::card);
    showKeyHint(payment->splitButton(), CounterKey::split);
    showKeyHint(payment->printButton(), CounterKey::reprint);
    showKeyHint(cart_->completeButton(), CounterKey::complete);
}

QCoro::Task<> PosScreen::showKeysHelp() {
    if (help_) co_return;
    QPointer<PosScreen> self(this);
    auto* help = new CounterKeysHelp(window());
    help_ = help;
    auto answering = awaitDialog(help);
    co_await answering;
    if (!self) co_return;
    if (help_) help_->deleteLater();
    focusSearch();
}

QCoro::Task<> PosScreen::refundFromLastSale() {
    const CompletedSalePtr sale = cubit_->state().lastSale;
    if (!sale || !SaleRefundRequests::available()) {
        AppSnackBar::showError(this, trKey("pos.keys.noSaleToRefund"));
        co_return;
    }
    QPointer<PosScreen> self(this);
    auto refunding = SaleRefundRequests::open(window(), sale->cart.id);
    const bool refunded = co_await refunding;
    if (!self) co_return;
    if (refunded) {
        // Stock and today's figures moved with the refund.
        products_->getProducts();
        insight_->load();
        if (shiftStrip_) shiftStrip_->refresh();
    }
    focusSearch();
}

void PosScreen::setHeldCarts(std::shared_ptr<HeldCartsDatasource> heldCarts) {
    if (heldCarts_ || !heldCarts) return;
    heldCarts_ = new HeldCartsFlow(this, std::move(heldCarts), cubit_);
    heldButton_->show();
    connect(heldButton_, &QAbstractButton::clicked, heldCarts_, [this] { heldCarts_->open(); });
}

}  // namespace pos
