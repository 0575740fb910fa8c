#pragma once

#include "core/documents/escpos_printer.h"
#include "features/pos/data/models/payment_method.h"
#include "features/pos/presentation/cubit/pos_state.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/widgets/counter_keys.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class AppIconButton;
class HomeCubit;
class QKeyEvent;
class QTimer;
class PosCubit;
class PosDatasource;
class ProductCubit;
class ProductLocalDatasource;
class SalesInsightCubit;
class ScanKeys;
class SettingsPreferencesService;
class SettingsRepository;

namespace shifts {
class ShiftDatasource;
class ShiftStrip;
}  // namespace shifts

namespace pos {

class CartPanel;
class HeldCartsDatasource;
class HeldCartsFlow;
class PosSearchBar;
class ProductGrid;
class SalesInsightCard;

// The selling page: search and product tiles on one side, the cart with its checkout on
// the other. It owns a fresh product list and cart state holder for as long as it is
// shown; leaving it drops the open cart.
class PosScreen : public QWidget {
    Q_OBJECT
public:
    // The data sources from the service registry. home, when given, is where an empty
    // catalogue's "add a product" leads.
    explicit PosScreen(std::shared_ptr<HomeCubit> home = nullptr, QWidget* parent = nullptr);
    // preferences: the receipt and store settings a receipt prints (defaults without).
    // shifts: the till's shifts, for the shift panel and the counter's line about it (none
    // without).
    PosScreen(std::shared_ptr<ProductLocalDatasource> products, std::shared_ptr<PosDatasource> pos,
              std::shared_ptr<SettingsRepository> settings, QWidget* parent = nullptr,
              std::shared_ptr<SettingsPreferencesService> preferences = nullptr,
              std::shared_ptr<HomeCubit> home = nullptr, std::shared_ptr<shifts::ShiftDatasource> shifts = nullptr);
    ~PosScreen() override;

    std::shared_ptr<ProductCubit> productCubit() const { return products_; }
    std::shared_ptr<PosCubit> posCubit() const { return cubit_; }
    PosSearchBar* searchBar() const { return searchBar_; }
    ProductGrid* productGrid() const { return grid_; }
    CartPanel* cartPanel() const { return cart_; }
    SalesInsightCard* insightCard() const { return insightCard_; }
    AppIconButton* analyticsToggle() const { return analyticsToggle_; }
    AppIconButton* cartToggle() const { return cartToggle_; }
    AppIconButton* shiftButton() const { return shiftButton_; }
    shifts::ShiftStrip* shiftStrip() const { return shiftStrip_; }
    // The line that shows while this till's clock is far from the shop server's.
    QWidget* clockWarning() const { return clockWarning_; }
    PaymentMethod paymentMethod() const { return paymentMethod_; }
    bool cartShown() const { return cartShown_; }
    bool insightWanted() const { return insightWanted_; }

    void _addToCart(const PosProductPtr& product);
    // Enter in the search field: the tile chosen with the arrow keys, a product's exact
    // barcode or SKU, or the one product whose name the search finds is added and the field
    // cleared for the next scan; anything else stays with a message. On an empty field it
    // opens the checkout.
    void _scan();
    // The search field takes the keyboard, so a scanner works without a click.
    void focusSearch();
    QCoro::Task<> _completeSale(std::optional<double> tendered = std::nullopt);
    QCoro::Task<> _splitPayment();
    // The receipt of the sale completed last, through the print dialog (or straight to
    // the printer when asked to print without it); to an ESC/POS printer when one is set,
    // with the drawer's pulse when openDrawer.
    QCoro::Task<> _printReceipt(bool withoutAsking = false, bool openDrawer = false);
    // The "Open drawer" button: the administrator password, then the pulse, recorded.
    QCoro::Task<> _openDrawerByHand();
    AppIconButton* drawerButton() const { return drawerButton_; }
    // How long an ESC/POS printer has for a job.
    void setPrinterDeadline(std::chrono::milliseconds deadline) { printerDeadline_ = deadline; }
    // The held carts of this till (the registered ones unless given); the button shows then.
    void setHeldCarts(std::shared_ptr<HeldCartsDatasource> heldCarts);
    HeldCartsFlow* heldCarts() const { return heldCarts_; }
    AppIconButton* heldCartsButton() const { return heldButton_; }
    // The list of the counter's keys (F1); none while closed.
    CounterKeysHelp* keysHelp() const { return help_; }
    CounterKeys* counterKeys() const { return keys_; }
    // The "sale completed" dialog on screen, if any.
    SaleCompletedDialog* completedDialog() const { return completed_; }

    // Typed keys wait this long for the next before the search runs: twice the most a
    // scanner leaves between keys, so a scan runs no search before its Enter.
    static constexpr int kTypeAheadWaitMs = 2 * 50;
    // Typed keys wait for their search (for tests).
    bool typeAheadWaiting() const;
    // A refused scan's message stays this long, or until the next scan.
    static constexpr int kRefusalMs = 4000;

Q_SIGNALS:
    // The drawer opened by hand, after the administrator's password: who was selling, for
    // the open shift's record.
    void drawerOpenedByHand(const QString& cashier);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void readAgain();
    // The product area with its insight card, and the cart, wired to the counter.
    ProductGrid* makeProductGrid();
    CartPanel* makeCartPanel();
    // The texts and direction of the language chosen now, over the same sale.
    void retranslate();
    // Adds the product found for the search and readies the field for the next one.
    void addFound(
        PosProductPtr product, double quantity,
        std::optional<double> unitPrice = std::nullopt);  // by value: clearing the search drops the list it came from
    // The search for what is typed, now, if keys left it waiting.
    void searchTyped();
    // A printable key that reached another part of the counter's window than a text field
    // goes to the search, which takes the keyboard: no scan is lost to a button or to a
    // window that holds no focus.
    bool takeStrayKey(QObject* receiver, QKeyEvent* key);
    // The error sound and the message, which replaces the last refusal's on screen.
    void refuse(const QString& message);
    void renderProducts();
    QCoro::Task<> takeProducts();
    void renderPos();
    void react(const PosState& previous, const PosState& next);
    void showCompleted(CompletedSalePtr sale);
    void toggleInsight();
    void toggleCart();
    void applyToggles();
    void showToggles();
    void showDrawerButton();
    void buildCounterKeys();
    // The keys' names on the cart's buttons.
    void showCartKeyHints();
    QCoro::Task<> showKeysHelp();
    // F9: the refund of the sale completed last, where the app offers one.
    QCoro::Task<> refundFromLastSale();
    QCoro::Task<> pulseDrawer();
    void announcePrinter(const RawPrinter::Result& result, const RawPrinter::Target& target, const char* successKey);

    std::shared_ptr<ProductCubit> products_;
    std::shared_ptr<PosCubit> cubit_;
    std::shared_ptr<SalesInsightCubit> insight_;
    std::shared_ptr<SettingsRepository> settings_;
    std::shared_ptr<SettingsPreferencesService> preferences_;
    std::shared_ptr<shifts::ShiftDatasource> shifts_;
    std::shared_ptr<HomeCubit> home_;  // where an empty catalogue's "add a product" leads
    AppIconButton* shiftButton_ = nullptr;
    shifts::ShiftStrip* shiftStrip_ = nullptr;
    QWidget* clockWarning_ = nullptr;
    QPointer<SaleCompletedDialog> completed_;
    PosSearchBar* searchBar_ = nullptr;
    AppIconButton* analyticsToggle_ = nullptr;
    AppIconButton* cartToggle_ = nullptr;
    AppIconButton* drawerButton_ = nullptr;
    AppIconButton* heldButton_ = nullptr;
    HeldCartsFlow* heldCarts_ = nullptr;
    CounterKeys* keys_ = nullptr;
    QPointer<CounterKeysHelp> help_;
    std::chrono::milliseconds printerDeadline_ = EscPosPrinter::kDeadline;
    ProductGrid* grid_ = nullptr;
    QWidget* divider_ = nullptr;
    CartPanel* cart_ = nullptr;
    SalesInsightCard* insightCard_ = nullptr;
    PaymentMethod paymentMethod_ = PaymentMethod::cash;
    bool cartShown_ = true;
    bool insightWanted_ = true;
    PosState shown_;
    QTimer* typeAhead_ = nullptr;
    ScanKeys* scanKeys_ = nullptr;
    bool edited_ = false;
    QString refusal_;
    quint64 productLoad_ = 0;
    // Other tills wrote while the counter was hidden: it reads the catalogue again when shown.
    bool stale_ = false;
};

}  // namespace pos
