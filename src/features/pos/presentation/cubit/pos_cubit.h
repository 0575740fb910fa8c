#pragma once

#include "core/state/cubit.h"
#include "core/utils/scale_code.h"
#include "features/pos/data/models/payment_method.h"
#include "features/pos/presentation/cubit/pos_state.h"

#include <QCoro/QCoroTask>

#include <QDateTime>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

class PosCatalogueIndex;
class PosDatasource;
class SerialGate;
class SettingsRepository;

// The selling page's product list with its search and the one open cart. Cart
// operations and the completion take turns: each starts from the cart the previous one
// published, so quick taps all count.
class PosCubit : public Cubit<PosState> {
public:
    static constexpr const char* kEmptyCartMessage = "Cannot complete sale: cart is empty.";

    PosCubit(std::shared_ptr<PosDatasource> datasource, std::shared_ptr<SettingsRepository> settings,
             QObject* parent = nullptr);
    ~PosCubit() override;

    // Who sells, asked at each completion; Cashier::current unless set.
    void setCashierSource(std::function<QString()> cashier) { cashier_ = std::move(cashier); }
    // The clock a completed sale takes its time from; the system's unless set (tests set it).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // What a scanner's Enter names: a product whose barcode or SKU equals the text (blanks
    // around it ignored), and how many: "3*code" is three of it. Else a scale's label (the
    // settings' patterns): the product whose code is the label's item, with the weight read
    // or the quantity its price buys.
    struct ScannedCode {
        using Refusal = ScaleCode::Found::Refusal;
        PosProductPtr product;  // none: no product has that code, or the label is refused
        double quantity = 1;
        std::optional<double> unitPrice;  // a price label's line price
        QString code;
        Refusal refusal = Refusal::none;
        QString item;  // a scale label's item code
    };

    // index: the products' index when made beforehand (off the window's thread); made here
    // otherwise.
    void setProducts(std::vector<PosProductPtr> products, std::shared_ptr<const PosCatalogueIndex> index = nullptr);
    ScannedCode findScannedCode(const QString& text) const;
    void searchProducts(const QString& query);
    // Only the products of this category (by name) from now on; empty: every category.
    void filterCategory(const QString& category);

    QCoro::Task<> addToCart(PosProductPtr product);
    // Several units (or a weight) at once, as one cart action; refused whole when the stock
    // is short. With a unit price (a scale's price label) the line comes to the amount it
    // had plus quantity at that price.
    QCoro::Task<> addUnits(PosProductPtr product, double quantity, std::optional<double> unitPrice = std::nullopt);
    QCoro::Task<> increaseQuantity(QString productId);
    QCoro::Task<> decreaseQuantity(QString productId);
    // A typed quantity (at least 1), checked against the stock as the plus button is.
    QCoro::Task<> setQuantity(QString productId, int quantity);
    QCoro::Task<> removeItem(QString productId);
    // Empties the cart when it is still `expected` (a held cart leaves the counter so);
    // answers whether it did.
    QCoro::Task<bool> clearCart(CartPtr expected);
    QCoro::Task<> completeSale(PaymentMethod paymentMethod);
    // With the parts of a split payment or the cash handed over; the sale written is kept
    // as lastSale.
    QCoro::Task<> completeSale(SalePayment payment);

private:
    struct TaxSettings {
        bool enabled = false;
        double percentage = 0;
        bool pricesIncludeTax = false;
    };

    // Moves the product's line by delta, or to exact units; below one unit the line goes.
    QCoro::Task<> editLines(QString productId, ActionStatus action, double delta, std::optional<double> exact);

    PosProductList _filterProducts(const PosProductList& source, const QString& query, const QString& category) const;
    QCoro::Task<TaxSettings> _loadTaxSettings();
    // The cart with these lines, fresh totals and updatedAt now; same id and createdAt.
    QCoro::Task<CartModel> _rebuildCart(CartModel base, std::vector<CartItemModel> items);
    void fail(const QString& message, std::optional<ActionStatus> action = std::nullopt, FailureKind kind = {});

    // Made for the catalogue state().allProducts holds (indexed_).
    std::shared_ptr<const PosCatalogueIndex> index_;
    PosProductList indexed_;
    std::shared_ptr<PosDatasource> datasource_;
    std::shared_ptr<SettingsRepository> settings_;
    std::shared_ptr<SerialGate> gate_;
    // The tax settings last read; none until the first cart change and after settings change.
    std::optional<TaxSettings> tax_;
    quint64 taxReads_ = 0;
    std::function<QString()> cashier_;
    std::function<QDateTime()> clock_;
};
