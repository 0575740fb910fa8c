#include "features/pos/presentation/sections/held_carts.h"

#include "core/dialogs/dialog_utils.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/state/settled.h"
#include "core/theme/app_text_styles.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/pos/data/datasources/held_carts_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace pos {

HeldCartsDialog::HeldCartsDialog(std::vector<HeldCart> carts, bool canHold, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("HeldCartsDialog"));
    setMinCardWidth(460);
    setMaxCardWidth(560);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->addWidget(new AppLabel(trKey("pos.held.title"), AppTextStyles::title(), card()), 1);
    hold_ = new PrimaryButton(
        trKey("pos.held.hold"), [this] { choose(Choice::hold); }, QStringLiteral("pause_circle_outline"));
    hold_->setEnabled(canHold);
    hold_->setToolTip(trKey(canHold ? "pos.held.hold" : "pos.held.nothingToHold"));
    top->addWidget(hold_);
    column->addLayout(top);

    auto* empty = new AppLabel(trKey("pos.held.none"), AppTextStyles::body(), card());
    empty->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    empty_ = empty;
    empty_->setVisible(carts.empty());
    column->addWidget(empty_);
    for (const HeldCart& cart : carts) {
        auto* row = new QWidget(card());
        row->setObjectName(cart.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        auto* when = new AppLabel(DateTimeFormat::dateTime(cart.heldAt), AppTextStyles::body().withWeight(600), row);
        line->addWidget(when);
        auto* count = new AppLabel(trPlural("pos.held.lines", static_cast<qint64>(cart.lines.size())),
                                   AppTextStyles::body(), row);
        line->addWidget(count, 1);
        line->addWidget(
            new AppLabel(CurrencyFormatter::format(cart.total), AppTextStyles::body().withWeight(600), row));
        const QString id = cart.id;
        auto* resume = new PrimaryButton(trKey("pos.held.resume"), [this, id] { choose(Choice::resume, id); });
        resume->setObjectName(QStringLiteral("HeldCartResume"));
        auto* remove = new SecondaryButton(trKey("common.delete"), [this, id] { Q_EMIT removeRequested(id); });
        remove->setObjectName(QStringLiteral("HeldCartDelete"));
        line->addWidget(resume);
        line->addWidget(remove);
        column->addWidget(row);
        rows_.append(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new SecondaryButton(trKey("common.close"), [this] { reject(); }));
    column->addLayout(buttons);
}

QAbstractButton* HeldCartsDialog::resumeButton(int row) const {
    return rows_.value(row) ? rows_.value(row)->findChild<QAbstractButton*>(QStringLiteral("HeldCartResume")) : nullptr;
}

QAbstractButton* HeldCartsDialog::deleteButton(int row) const {
    return rows_.value(row) ? rows_.value(row)->findChild<QAbstractButton*>(QStringLiteral("HeldCartDelete")) : nullptr;
}

void HeldCartsDialog::removeRow(const QString& id) {
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i)->objectName() != id) continue;
        rows_.takeAt(i)->deleteLater();
        break;
    }
    empty_->setVisible(rows_.isEmpty());
}

void HeldCartsDialog::choose(Choice choice, const QString& id) {
    choice_ = choice;
    chosenId_ = id;
    accept();
}

HeldCartsFlow::HeldCartsFlow(QWidget* page, std::shared_ptr<HeldCartsDatasource> datasource,
                             std::shared_ptr<PosCubit> cubit)
    : QObject(page), page_(page), datasource_(std::move(datasource)), cubit_(std::move(cubit)) {}

QCoro::Task<> HeldCartsFlow::open() {
    if (dialog_) co_return;
    QPointer<HeldCartsFlow> self(this);
    auto listing = settled(datasource_->list());
    const ApiResult<std::vector<HeldCart>> listed = co_await listing;
    if (!self) co_return;
    if (listed.isFailure()) {
        AppSnackBar::showError(page_, trKey("pos.held.failed"));
        co_return;
    }
    const CartPtr cart = cubit_->state().cart;
    auto* dialog = new HeldCartsDialog(listed.data(), cart && !cart->items.empty(), page_->window());
    dialog_ = dialog;
    auto datasource = datasource_;
    connect(dialog, &HeldCartsDialog::removeRequested, this, [this, datasource](const QString& id) {
        [](QPointer<HeldCartsFlow> self, std::shared_ptr<HeldCartsDatasource> source, QString id) -> QCoro::Task<> {
            auto removing = settled(source->remove(id));
            const ApiResult<bool> removed = co_await removing;
            if (!self) co_return;
            if (removed.isFailure()) {
                AppSnackBar::showError(self->page_, trKey("pos.held.failed"));
                co_return;
            }
            if (self->dialog_) self->dialog_->removeRow(id);
        }(QPointer<HeldCartsFlow>(this), datasource, id);
    });
    auto answering = awaitDialog(dialog);
    const int code = co_await answering;
    if (!self) co_return;
    const HeldCartsDialog::Choice choice = dialog_ ? dialog_->choice() : HeldCartsDialog::Choice::none;
    const QString id = dialog_ ? dialog_->chosenId() : QString();
    if (dialog_) dialog_->deleteLater();
    if (code != QDialog::Accepted) co_return;
    if (choice == HeldCartsDialog::Choice::hold) {
        auto holding = holdCurrent();
        co_await holding;
    } else if (choice == HeldCartsDialog::Choice::resume) {
        auto resuming = resume(id);
        co_await resuming;
    }
}

QCoro::Task<bool> HeldCartsFlow::holdCurrent() {
    const CartPtr cart = cubit_->state().cart;
    if (!cart || cart->items.empty()) co_return false;
    HeldCart held;
    held.id = cart->id;
    held.heldAt = QDateTime::currentDateTime();
    held.heldBy = Cashier::current();
    held.total = cart->totals.totalAmount;
    for (const CartItemModel& item : cart->items)
        held.lines.push_back({item.product->productId, item.product->name, item.quantity});
    QPointer<HeldCartsFlow> self(this);
    auto holding = settled(datasource_->hold(held));
    const ApiResult<HeldCart> stored = co_await holding;
    if (!self) co_return false;
    if (stored.isFailure()) {
        AppSnackBar::showError(page_, trKey("pos.held.failed"));
        co_return false;
    }
    auto cubit = cubit_;
    auto clearing = cubit->clearCart(cart);
    const bool cleared = co_await clearing;
    if (!self) co_return false;
    if (!cleared) {
        // The cart changed while it was stored: it stays at the counter, and the copy goes.
        auto dropping = settled(datasource_->remove(held.id));
        co_await dropping;
        if (self) AppSnackBar::showError(page_, trKey("pos.held.failed"));
        co_return false;
    }
    AppSnackBar::showSuccess(page_, trKey("pos.held.held"));
    co_return true;
}

QCoro::Task<bool> HeldCartsFlow::resume(QString id) {
    const CartPtr now = cubit_->state().cart;
    if (now && !now->items.empty()) {
        AppSnackBar::showError(page_, trKey("pos.held.cartNotEmpty"));
        co_return false;
    }
    QPointer<HeldCartsFlow> self(this);
    auto taking = settled(datasource_->take(id));
    const ApiResult<std::optional<HeldCart>> taken = co_await taking;
    if (!self) co_return false;
    if (taken.isFailure() || !taken.data()) {
        AppSnackBar::showError(page_, trKey("pos.held.failed"));
        co_return false;
    }
    std::map<QString, PosProductPtr> catalogue;
    for (const PosProductPtr& product : *cubit_->state().allProducts) catalogue[product->productId] = product;
    QStringList refused;
    auto cubit = cubit_;
    for (const HeldCartLine& line : taken.data()->lines) {
        auto found = catalogue.find(line.productId);
        const PosProductPtr product = found == catalogue.end() ? nullptr : found->second;
        double inCart = 0;
        if (const CartPtr cart = cubit->state().cart)
            for (const CartItemModel& item : cart->items)
                if (item.product->productId == line.productId) inCart += item.quantity;
        if (!product || product->isOutOfStock ||
            (product->currentStock && *product->currentStock < inCart + line.quantity)) {
            refused << line.name;
            continue;
        }
        auto adding = cubit->addUnits(product, line.quantity);
        co_await adding;
        if (!self) co_return false;
    }
    if (!refused.isEmpty()) {
        AppSnackBar::showError(
            page_, trKey("pos.held.refused", {{QStringLiteral("names"), refused.join(QStringLiteral(", "))}}));
        co_return false;
    }
    AppSnackBar::showSuccess(page_, trKey("pos.held.resumed"));
    co_return true;
}

}  // namespace pos
