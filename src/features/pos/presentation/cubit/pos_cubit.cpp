#include "features/pos/presentation/cubit/pos_cubit.h"

#include "core/services/cashier/cashier.h"
#include "core/services/stock_alerts/stock_alerts.h"
#include "core/state/effective_settings.h"
#include "core/state/settled.h"
#include "core/utils/sale_calculator.h"
#include "core/utils/scale_code.h"
#include "core/utils/scan_text.h"
#include "core/utils/search_fold.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_catalogue_index.h"
#include "features/pos/presentation/cubit/serial_gate.h"
#include "features/settings/data/repositories/settings_repository.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QUuid>

namespace {

QString notEnoughStock(const char* prefix, const QString& name) {
    return QString::fromLatin1(prefix) + QLatin1Char('"') + name + QStringLiteral("\": not enough stock.");
}

qint64 lineAmount(double unitPrice, double quantity, int decimals) {
    return Vat::compute({{unitPrice, quantity}}, 0, false, decimals).lines.front().excluding;
}

CartItemModel createItem(const PosProductPtr& product) {
    return CartItemModel{QUuid::createUuid().toString(QUuid::WithoutBraces), product, product->categoryName, 1,
                         std::nullopt};
}

}  // namespace

PosCubit::PosCubit(std::shared_ptr<PosDatasource> datasource, std::shared_ptr<SettingsRepository> settings,
                   QObject* parent)
    : Cubit(PosState{}, parent),
      datasource_(std::move(datasource)),
      settings_(std::move(settings)),
      gate_(SerialGate::create()),
      cashier_(&Cashier::current) {
    // Saved settings (here or from another till) are read again at the next cart change.
    QObject::connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this, [this] {
        tax_.reset();
        ++taxReads_;
    });
}

PosCubit::~PosCubit() = default;

void PosCubit::fail(const QString& message, std::optional<ActionStatus> action, FailureKind kind) {
    PosStateChanges changes;
    changes.status = PosStatus::failure;
    changes.actionStatus = action;
    changes.errorMessage = message;
    changes.errorKind = kind;
    emitIfChanged(state().copyWith(changes));
}

void PosCubit::setProducts(std::vector<PosProductPtr> products, std::shared_ptr<const PosCatalogueIndex> index) {
    try {
        if (!index || index->size() != products.size()) index = std::make_shared<const PosCatalogueIndex>(products);
        auto all = std::make_shared<const std::vector<PosProductPtr>>(std::move(products));
        index_ = std::move(index);
        indexed_ = all;
        PosStateChanges changes;
        changes.allProducts = all;
        changes.filteredProducts = _filterProducts(all, state().searchQuery, state().category);
        emitIfChanged(state().copyWith(changes));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void PosCubit::searchProducts(const QString& query) {
    try {
        const QString trimmed = query.trimmed();
        // The list shown is already this text's (a scan's field emptied again, say).
        if (trimmed == state().searchQuery && state().filteredProducts) return;
        PosStateChanges changes;
        changes.filteredProducts = _filterProducts(state().allProducts, trimmed, state().category);
        changes.searchQuery = trimmed;
        emitIfChanged(state().copyWith(changes));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void PosCubit::filterCategory(const QString& category) {
    try {
        PosStateChanges changes;
        changes.filteredProducts = _filterProducts(state().allProducts, state().searchQuery, category);
        changes.category = category;
        emitIfChanged(state().copyWith(changes));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

PosProductList PosCubit::_filterProducts(const PosProductList& source, const QString& query,
                                         const QString& category) const {
    if (query.isEmpty() && category.isEmpty()) return source;
    const QString needle = SearchFold::fold(query);
    const bool indexed = index_ && source == indexed_;
    const std::vector<bool> holding = indexed && !needle.isEmpty() ? index_->holding(needle) : std::vector<bool>();
    auto matches = [&needle](const std::optional<QString>& text) {
        return text && SearchFold::fold(*text).contains(needle);
    };
    std::vector<PosProductPtr> kept;
    for (std::size_t i = 0; i < source->size(); ++i) {
        const PosProductPtr& product = (*source)[i];
        if (!category.isEmpty() && product->categoryName != category) continue;
        if (needle.isEmpty() || (indexed ? holding[i]
                                         : SearchFold::fold(product->name).contains(needle) || matches(product->sku) ||
                                               matches(product->barcode)))
            kept.push_back(product);
    }
    return std::make_shared<const std::vector<PosProductPtr>>(std::move(kept));
}

QCoro::Task<PosCubit::TaxSettings> PosCubit::_loadTaxSettings() {
    if (!settings_) co_return TaxSettings{};
    // Read once, not at every scan: a cart change then waits on no database round trip.
    if (tax_) co_return *tax_;
    auto alive = lifeGuard();
    const quint64 reading = taxReads_;
    auto settings = settings_;
    auto read = settings->getBusinessSettings();
    const auto result = co_await read;
    if (result.isFailure()) co_return TaxSettings{};
    // A shop that never saved its settings sells without tax until it does.
    TaxSettings tax;
    if (const auto& data = result.data()) tax = {data->taxEnabled, data->taxPercentage, data->pricesIncludeTax};
    // Kept unless the settings changed while it was read.
    if (*alive && reading == taxReads_) tax_ = tax;
    co_return tax;
}

QCoro::Task<CartModel> PosCubit::_rebuildCart(CartModel base, std::vector<CartItemModel> items) {
    auto loading = _loadTaxSettings();
    const TaxSettings tax = co_await loading;
    std::vector<Vat::LineInput> lines;
    lines.reserve(items.size());
    for (const auto& item : items) lines.push_back({item.price(), item.quantity});
    const SaleTotals totals = SaleCalculator::calculate(lines, tax.enabled, tax.percentage, tax.pricesIncludeTax,
                                                        EffectiveSettings::moneyDecimals());
    co_return base.copyWith(std::move(items), totals, QDateTime::currentDateTime());
}

PosCubit::ScannedCode PosCubit::findScannedCode(const QString& text) const {
    ScannedCode scanned;
    const ScanText::Scan read = ScanText::read(text);
    scanned.code = read.code;
    scanned.quantity = read.quantity;
    if (scanned.code.isEmpty() || scanned.quantity < 1) return scanned;
    if (index_ && state().allProducts == indexed_) {
        if (const qsizetype found = index_->findCode(scanned.code); found >= 0) {
            scanned.product = (*indexed_)[std::size_t(found)];
            return scanned;
        }
    } else {
        for (const PosProductPtr& product : *state().allProducts) {
            if ((product->barcode && product->barcode->trimmed() == scanned.code) ||
                (product->sku && product->sku->trimmed() == scanned.code)) {
                scanned.product = product;
                return scanned;
            }
        }
    }
    // A product's own code wins: only a code no product has is read as a scale's label.
    if (read.quantity != 1) return scanned;
    const auto& products = *state().allProducts;
    const ScaleCode::Found found = ScaleCode::find(
        scanned.code, EffectiveSettings::current().scalePatterns, qsizetype(products.size()),
        [&products](qsizetype i, const QString& item) {
            const PosProduct& p = *products[std::size_t(i)];
            return (p.barcode && ScaleCode::sameItem(*p.barcode, item)) || (p.sku && ScaleCode::sameItem(*p.sku, item));
        },
        [&products](qsizetype i) { return products[std::size_t(i)]->sellingPrice; },
        EffectiveSettings::moneyDecimals());
    scanned.item = found.item;
    scanned.refusal = found.refusal;
    if (found.index < 0) return scanned;
    scanned.product = products[std::size_t(found.index)];
    scanned.quantity = found.line.quantity;
    if (found.line.unitPrice != scanned.product->sellingPrice) scanned.unitPrice = found.line.unitPrice;
    return scanned;
}

QCoro::Task<> PosCubit::addToCart(PosProductPtr product) {
    auto adding = addUnits(std::move(product), 1);
    co_await adding;
}

QCoro::Task<> PosCubit::addUnits(PosProductPtr product, double quantity, std::optional<double> unitPrice) {
    auto alive = lifeGuard();
    auto gate = gate_;
    auto waiting = gate->acquire();
    auto turn = co_await waiting;
    if (!*alive || !product || !(quantity > 0)) co_return;
    try {
        const CartPtr cart = state().cart;
        double inCart = 0;
        if (cart) {
            for (const auto& item : cart->items)
                if (item.product->productId == product->productId) inCart += item.quantity;
        }
        if (product->isOutOfStock || (product->currentStock && *product->currentStock < inCart + quantity)) {
            fail(notEnoughStock("Cannot add ", product->name), ActionStatus::addItem);
            co_return;
        }
        CartModel base;
        std::vector<CartItemModel> items;
        if (cart) {
            base = *cart;
            items = cart->items;
        } else {
            base.id = newCartId();
            base.createdAt = QDateTime::currentDateTime();
        }
        const int decimals = EffectiveSettings::moneyDecimals();
        bool raised = false;
        for (auto& item : items) {
            if (item.product->productId == product->productId) {
                if (unitPrice || item.unitPrice) {
                    // The line keeps what it came to and gains the label's amount.
                    const qint64 amount = lineAmount(item.price(), item.quantity, decimals) +
                                          lineAmount(unitPrice.value_or(product->sellingPrice), quantity, decimals);
                    item.quantity += quantity;
                    const double price =
                        ScaleCode::unitPriceFor(amount, item.quantity, product->sellingPrice, decimals);
                    item.unitPrice = price == product->sellingPrice ? std::nullopt : std::optional<double>(price);
                } else {
                    item.quantity += quantity;
                }
                raised = true;
                break;
            }
        }
        if (!raised) {
            items.push_back(createItem(product));
            items.back().quantity = quantity;
            items.back().unitPrice = unitPrice;
        }
        auto rebuilding = _rebuildCart(std::move(base), std::move(items));
        CartModel next = co_await rebuilding;
        if (!*alive) co_return;
        PosStateChanges changes;
        changes.status = PosStatus::success;
        changes.actionStatus = ActionStatus::addItem;
        changes.cart = std::make_shared<const CartModel>(std::move(next));
        changes.clearError = true;
        emitIfChanged(state().copyWith(changes));
    } catch (const std::exception& e) {
        if (*alive) fail(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> PosCubit::increaseQuantity(QString productId) {
    auto editing = editLines(std::move(productId), ActionStatus::increaseQuantity, +1, std::nullopt);
    co_await editing;
}

QCoro::Task<> PosCubit::decreaseQuantity(QString productId) {
    auto editing = editLines(std::move(productId), ActionStatus::decreaseQuantity, -1, std::nullopt);
    co_await editing;
}

QCoro::Task<> PosCubit::setQuantity(QString productId, int quantity) {
    if (quantity < 1) co_return;
    auto editing = editLines(std::move(productId), ActionStatus::setQuantity, 0, double(quantity));
    co_await editing;
}

QCoro::Task<> PosCubit::removeItem(QString productId) {
    auto editing = editLines(std::move(productId), ActionStatus::removeItem, 0, 0);
    co_await editing;
}

QCoro::Task<bool> PosCubit::clearCart(CartPtr expected) {
    auto alive = lifeGuard();
    auto gate = gate_;
    auto waiting = gate->acquire();
    auto turn = co_await waiting;
    if (!*alive || !expected || state().cart != expected) co_return false;
    PosStateChanges changes;
    changes.status = PosStatus::success;
    changes.actionStatus = ActionStatus::removeItem;
    changes.resetCart = true;
    changes.clearError = true;
    emitIfChanged(state().copyWith(changes));
    co_return true;
}

QCoro::Task<> PosCubit::editLines(QString productId, ActionStatus action, double delta, std::optional<double> exact) {
    auto alive = lifeGuard();
    auto gate = gate_;
    auto waiting = gate->acquire();
    auto turn = co_await waiting;
    if (!*alive) co_return;
    try {
        const CartPtr cart = state().cart;
        if (!cart) co_return;
        std::vector<CartItemModel> items;
        items.reserve(cart->items.size());
        bool found = false;
        bool changed = false;
        for (const auto& item : cart->items) {
            if (item.product->productId != productId ||
                found) {  // never two lines of one product; keep any as they are
                items.push_back(item);
                continue;
            }
            found = true;
            const double wanted = exact ? *exact : item.quantity + delta;
            if (wanted > item.quantity && item.product->currentStock && *item.product->currentStock < wanted) {
                fail(notEnoughStock("Cannot add more ", item.product->name), action);
                co_return;
            }
            changed = wanted != item.quantity;
            if (wanted <= 0) continue;  // the line goes
            CartItemModel edited = item;
            edited.quantity = wanted;
            items.push_back(std::move(edited));
        }
        if (!changed) co_return;
        auto rebuilding = _rebuildCart(*cart, std::move(items));
        CartModel next = co_await rebuilding;
        if (!*alive) co_return;
        PosStateChanges changes;
        changes.status = PosStatus::success;
        changes.actionStatus = action;
        changes.cart = std::make_shared<const CartModel>(std::move(next));
        changes.clearError = true;
        emitIfChanged(state().copyWith(changes));
    } catch (const std::exception& e) {
        if (*alive) fail(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> PosCubit::completeSale(PaymentMethod paymentMethod) {
    SalePayment payment;
    payment.method = paymentMethod;
    auto completing = completeSale(std::move(payment));
    co_await completing;
}

QCoro::Task<> PosCubit::completeSale(SalePayment payment) {
    auto alive = lifeGuard();
    auto gate = gate_;
    auto waiting = gate->acquire();
    auto turn = co_await waiting;
    if (!*alive) co_return;
    if (!state().cart || state().cart->items.empty()) {
        fail(QString::fromLatin1(kEmptyCartMessage), ActionStatus::completeSale);
        co_return;
    }
    PosStateChanges loading;
    loading.status = PosStatus::loading;
    loading.actionStatus = ActionStatus::completeSale;
    loading.clearError = true;
    emitIfChanged(state().copyWith(loading));

    // A sale is dated when it is completed, not when its first line went in; its invoice and
    // e-receipt carry the same moment.
    const auto cart = std::make_shared<CartModel>(*state().cart);
    cart->createdAt = clock_ ? clock_() : QDateTime::currentDateTime();
    const QString cashier = cashier_ ? cashier_() : QString();
    auto datasource = datasource_;
    auto writing = settled(datasource->completeSale(*cart, payment, cashier));
    const auto result = co_await writing;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error().message, ActionStatus::completeSale, result.error().kind);
        co_return;
    }
    PosStateChanges done;
    done.status = PosStatus::success;
    done.actionStatus = ActionStatus::completeSale;
    done.resetCart = true;
    done.lastSale =
        std::make_shared<const CompletedSale>(CompletedSale{*cart, std::move(payment), cashier, result.data()});
    done.clearError = true;
    emitIfChanged(state().copyWith(done));
    QList<StockAlerts::Change> sold;
    for (const CartItemModel& item : cart->items)
        if (item.product) sold.append({item.product->productId, -item.quantity});
    StockAlerts::instance().afterWrite(std::move(sold));
}
