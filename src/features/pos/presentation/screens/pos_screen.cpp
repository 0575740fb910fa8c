#include "features/pos/presentation/screens/pos_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/documents/receipt_printer.h"
#include "core/format/currency_formatter.h"
#include "core/format/scale_label_text.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/home_cubit.h"
#include "core/services/cashier/cashier.h"
#include "core/services/sound/sound_service.h"
#include "core/state/blind_counts.h"
#include "core/state/effective_settings.h"
#include "core/state/other_tills_writes.h"
#include "core/state/settled.h"
#include "core/sync/server_clock.h"
#include "core/sync/till_write.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "core/utils/search_fold.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/scan_keys.h"
#include "features/pos/data/datasources/held_carts_datasource.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/data/models/tax_invoice_content.h"
#include "features/pos/presentation/cubit/pos_catalogue_index.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/pos/presentation/cubit/sales_insight_cubit.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/pos/presentation/sections/held_carts.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/checkout_widgets.h"
#include "features/pos/presentation/widgets/counter_keys.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"
#include "features/pos/presentation/widgets/product_grid.h"
#include "features/pos/presentation/widgets/sales_insight_card.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/shifts/data/datasources/shift_datasource.h"
#include "features/shifts/data/datasources/shift_ledger.h"
#include "features/shifts/presentation/widgets/shift_strip.h"

#include <QApplication>
#include <QCollator>
#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace pos {

PosScreen::PosScreen(std::shared_ptr<HomeCubit> home, QWidget* parent)
    : PosScreen(serviceLocator().get<ProductLocalDatasource>(), serviceLocator().get<PosDatasource>(),
                serviceLocator().get<SettingsRepository>(), parent,
                serviceLocator().isRegistered<SettingsPreferencesService>()
                    ? serviceLocator().get<SettingsPreferencesService>()
                    : nullptr,
                std::move(home),
                serviceLocator().isRegistered<shifts::ShiftDatasource>()
                    ? serviceLocator().get<shifts::ShiftDatasource>()
                    : nullptr) {
    if (serviceLocator().isRegistered<HeldCartsDatasource>()) setHeldCarts(serviceLocator().get<HeldCartsDatasource>());
}

PosScreen::PosScreen(std::shared_ptr<ProductLocalDatasource> products, std::shared_ptr<PosDatasource> pos,
                     std::shared_ptr<SettingsRepository> settings, QWidget* parent,
                     std::shared_ptr<SettingsPreferencesService> preferences, std::shared_ptr<HomeCubit> home,
                     std::shared_ptr<shifts::ShiftDatasource> shifts)
    : QWidget(parent),
      products_(std::make_shared<ProductCubit>(std::move(products))),
      cubit_(std::make_shared<PosCubit>(pos, settings)),
      insight_(std::make_shared<SalesInsightCubit>(pos)),
      settings_(std::move(settings)),
      preferences_(std::move(preferences)),
      shifts_(std::move(shifts)),
      home_(std::move(home)) {
    products_->getProducts();
    build();
    connect(products_.get(), &CubitBase::stateChanged, this, [this] { renderProducts(); });
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { renderPos(); });
    connect(insight_.get(), &CubitBase::stateChanged, this,
            [this] { insightCard_->setInsight(insight_->state().insight); });
    renderProducts();
    insight_->load();
    CurrencyFormatter::onChange(this, [this] {
        grid_->tiles()->viewport()->update();
        cart_->rebuild(cubit_->state(), paymentMethod_);
        insightCard_->setInsight(insight_->state().insight);
    });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    // Another till's sale moves the stock the tiles show and the cart checks against.
    connect(&OtherTillsWrites::instance(), &OtherTillsWrites::arrived, this, [this] {
        if (isVisible()) {
            readAgain();
        } else {
            stale_ = true;
        }
    });
}

void PosScreen::readAgain() {
    stale_ = false;
    products_->getProducts();
    insight_->load();
}

PosScreen::~PosScreen() {
    products_->close();
    cubit_->close();
    insight_->close();
}

void PosScreen::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(8, 24, 8, 24);
    main->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    searchBar_ = new PosSearchBar(this);
    top->addWidget(searchBar_, 1);
    const auto& colors = PosThemeContext::posColors(this);
    analyticsToggle_ = new AppIconButton(QStringLiteral("insights"), 24, ThemeColor(colors.accent), this);
    analyticsToggle_->setToolTip(trKey("pos.toggleAnalyticsTooltip"));
    cartToggle_ = new AppIconButton(QStringLiteral("shopping_cart"), 24, ThemeColor(colors.accent), this);
    cartToggle_->setToolTip(trKey("pos.toggleCartTooltip"));
    drawerButton_ = new AppIconButton(QStringLiteral("point_of_sale"), 24, ThemeColor(colors.accent), this);
    drawerButton_->setObjectName(QStringLiteral("PosOpenDrawer"));
    drawerButton_->setToolTip(trKey("pos.drawer.open"));
    drawerButton_->setAccessibleName(trKey("pos.drawer.open"));
    top->addWidget(drawerButton_);
    heldButton_ = new AppIconButton(QStringLiteral("pause_circle_outline"), 24, ThemeColor(colors.accent), this);
    heldButton_->setObjectName(QStringLiteral("PosHeldCarts"));
    heldButton_->setToolTip(trKey("pos.held.title"));
    heldButton_->setAccessibleName(trKey("pos.held.title"));
    heldButton_->hide();
    top->addWidget(heldButton_);
    top->addWidget(analyticsToggle_);
    top->addWidget(cartToggle_);
    main->addLayout(top);
    if (shifts_) {
        shiftButton_ = new AppIconButton(QStringLiteral("schedule"), 24, ThemeColor(colors.accent), this);
        shiftButton_->setToolTip(trKey("pos.shift.tooltip"));
        top->insertWidget(top->count() - 2, shiftButton_);
        shiftStrip_ = new shifts::ShiftStrip(shifts_, this);
        main->addWidget(shiftStrip_);
        connect(shiftButton_, &QAbstractButton::clicked, this, [this] { shiftStrip_->openPanel(); });
    }
    // Sales are dated by this till's clock; the shop server's sync says how far it is off.
    clockWarning_ = new QWidget(this);
    auto* clockRow = new QHBoxLayout(clockWarning_);
    clockRow->setContentsMargins(12, 8, 12, 8);
    auto* clockText = new AppLabel(trKey("pos.clockOff"), AppTextStyles::body().withWeight(600));
    clockText->setMaxLines(0);
    clockText->setColor(AppThemeColors::Role(&AppThemeColors::error));
    clockRow->addWidget(clockText, 1);
    main->addWidget(clockWarning_);
    const auto showClock = [this] { clockWarning_->setVisible(till_sync::ServerClock::instance().off()); };
    connect(&till_sync::ServerClock::instance(), &till_sync::ServerClock::changed, clockWarning_, showClock);
    showClock();
    grid_ = makeProductGrid();
    main->addWidget(grid_, 1);
    row->addLayout(main, 1);

    divider_ = new QWidget(this);
    divider_->setFixedWidth(1);
    row->addWidget(divider_);
    cart_ = makeCartPanel();
    row->addWidget(cart_);

    // Typing waits for a pause before its search; text set otherwise is searched at once.
    typeAhead_ = new QTimer(this);
    typeAhead_->setSingleShot(true);
    typeAhead_->setInterval(kTypeAheadWaitMs);
    connect(typeAhead_, &QTimer::timeout, this, [this] {
        // A scanner's keys end with its Enter, which looks the code up: a pause inside them
        // (the window busy) searches nothing, or every tile would be searched out and back.
        if (scanKeys_->underWay()) return;
        cubit_->searchProducts(searchBar_->field()->text());
    });
    connect(searchBar_->field(), &QLineEdit::textEdited, this, [this] {
        edited_ = true;
        typeAhead_->start();
    });
    // Comes after textEdited for a typed change.
    connect(searchBar_->field(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (std::exchange(edited_, false)) return;
        typeAhead_->stop();
        cubit_->searchProducts(text);
    });
    connect(searchBar_->field(), &QLineEdit::returnPressed, this, &PosScreen::_scan);
    scanKeys_ = new ScanKeys(this);
    scanKeys_->watchField(searchBar_->field());
    searchBar_->field()->installEventFilter(this);
    connect(searchBar_, &PosSearchBar::categoryChosen, this, [this](const QString& category) {
        cubit_->filterCategory(category);
        focusSearch();
    });
    connect(analyticsToggle_, &QAbstractButton::clicked, this, &PosScreen::toggleInsight);
    connect(cartToggle_, &QAbstractButton::clicked, this, &PosScreen::toggleCart);
    connect(drawerButton_, &QAbstractButton::clicked, this, [this] { _openDrawerByHand(); });
    connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this, &PosScreen::showDrawerButton);
    showDrawerButton();
    buildCounterKeys();
    applyToggles();
    AppTheme::onChange(this, [this] { applyToggles(); });
}

ProductGrid* PosScreen::makeProductGrid() {
    insightCard_ = new SalesInsightCard(this);
    auto* grid = new ProductGrid(insightCard_, this);
    if (home_) grid->emptyState()->setAddProduct([home = home_] { home->openProductsForCreate(); });
    connect(grid, &ProductGrid::productTapped, this, &PosScreen::_addToCart);
    connect(grid, &ProductGrid::insightPlaced, this, &PosScreen::showToggles);
    return grid;
}

CartPanel* PosScreen::makeCartPanel() {
    CartPanel::Actions actions;
    actions.increment = [this](const QString& id) { cubit_->increaseQuantity(id); };
    actions.decrement = [this](const QString& id) { cubit_->decreaseQuantity(id); };
    actions.remove = [this](const QString& id) { cubit_->removeItem(id); };
    actions.setQuantity = [this](const QString& id, int quantity) { cubit_->setQuantity(id, quantity); };
    actions.choosePayment = [this](PaymentMethod method) {
        paymentMethod_ = method;
        cart_->render(cubit_->state(), paymentMethod_);
    };
    actions.completeSale = [this](std::optional<double> tendered) { _completeSale(tendered); };
    actions.splitPayment = [this] { _splitPayment(); };
    actions.printReceipt = [this] { _printReceipt(); };
    return new CartPanel(std::move(actions), this);
}

void PosScreen::retranslate() {
    analyticsToggle_->setToolTip(trKey("pos.toggleAnalyticsTooltip"));
    cartToggle_->setToolTip(trKey("pos.toggleCartTooltip"));
    drawerButton_->setAccessibleName(trKey("pos.drawer.open"));
    showDrawerButton();
    heldButton_->setToolTip(trKey("pos.held.title"));
    heldButton_->setAccessibleName(trKey("pos.held.title"));
    if (shiftButton_) shiftButton_->setToolTip(trKey("pos.shift.tooltip"));
    if (auto* clockText = clockWarning_->findChild<AppLabel*>()) clockText->setText(trKey("pos.clockOff"));
    searchBar_->field()->setPlaceholderText(trKey("pos.searchHint"));
    searchBar_->setCategories(searchBar_->categories());

    // The cart, the product area with its insight card and the shift's line write their texts
    // as they are built: they are built again over the same state.
    const bool searchHadFocus = searchBar_->field()->hasFocus();
    CartPanel* cart = makeCartPanel();
    delete layout()->replaceWidget(cart_, cart);
    delete cart_;
    cart_ = cart;
    cart_->render(cubit_->state(), paymentMethod_);
    showCartKeyHints();

    ProductGrid* grid = makeProductGrid();
    delete layout()->replaceWidget(grid_, grid);
    delete grid_;
    grid_ = grid;
    insightCard_->setInsight(insight_->state().insight);
    grid_->setProducts(cubit_->state().filteredProducts, cubit_->state().searchQuery);
    // The catalogue is already read and indexed: only its state is shown again.
    if (std::holds_alternative<ProductSuccess>(products_->state()))
        grid_->setCatalogueState(ProductGrid::CatalogueState::loaded);
    else
        renderProducts();

    if (shiftStrip_) {
        auto* strip = new shifts::ShiftStrip(shifts_, this);
        delete layout()->replaceWidget(shiftStrip_, strip);
        delete shiftStrip_;
        shiftStrip_ = strip;
    }
    applyToggles();
    if (searchHadFocus) focusSearch();
}

void PosScreen::paintEvent(QPaintEvent*) {
    if (!divider_->isVisible()) return;
    QPainter painter(this);
    painter.fillRect(divider_->geometry(), PosThemeContext::posColors(this).border);
}

void PosScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) readAgain();
    qApp->installEventFilter(this);
    focusSearch();
}

void PosScreen::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

void PosScreen::focusSearch() {
    // The sale-completed dialog may hold the keyboard, or have just let it go.
    QWidget* active = QApplication::activeWindow();
    if ((active == nullptr || active == completed_.data()) && window()->isVisible()) window()->activateWindow();
    searchBar_->field()->setFocus(Qt::OtherFocusReason);
}

bool PosScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide) {
        // A dialog over the counter closed: the platform may activate no window after it, and
        // the button that opened it may keep the keyboard. The search takes it back once the
        // dialog is gone, unless another dialog stands.
        const auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->parentWidget() && dialog->parentWidget()->window() == window())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget* active = QApplication::activeWindow();
                    if (isVisible() && !QApplication::activeModalWidget() && (!active || active == window()))
                        focusSearch();
                },
                Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched != searchBar_->field()) return takeStrayKey(watched, key) || QWidget::eventFilter(watched, event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                                        key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        // The arrows choose among the tiles of what is typed.
        searchTyped();
        if (grid_->moveChoice(key->key())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool PosScreen::takeStrayKey(QObject* receiver, QKeyEvent* key) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    QLineEdit* field = searchBar_->field();
    if (!widget || widget->window() != window() || !isVisible() || !field->isEnabled()) return false;
    // A field that takes text keeps its own typing.
    if (widget->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = ScanKeys::keyReading(*key);
    if (text.isEmpty() || text.front().isSpace()) return false;
    focusSearch();
    QApplication::sendEvent(field, key);
    return true;
}

bool PosScreen::typeAheadWaiting() const { return typeAhead_->isActive(); }

void PosScreen::searchTyped() {
    if (!typeAhead_->isActive()) return;
    typeAhead_->stop();
    cubit_->searchProducts(searchBar_->field()->text());
}

void PosScreen::refuse(const QString& message) {
    SoundService::instance().play(SoundService::Cue::unknownCode);
    if (!refusal_.isEmpty()) AppSnackBar::withdraw(this, refusal_);
    refusal_ = message;
    AppSnackBar::showError(this, message, kRefusalMs);
}

void PosScreen::_scan() {
    QLineEdit* field = searchBar_->field();
    if (!refusal_.isEmpty()) AppSnackBar::withdraw(this, std::exchange(refusal_, QString()));
    // A scan's code is looked up as it is, not searched: a refused one leaves the tiles as they
    // were, not "no products found" beside its own message.
    const bool waiting = typeAhead_->isActive();
    typeAhead_->stop();
    if (const PosProductPtr chosen = grid_->chosenProduct()) {
        addFound(chosen, 1);
        return;
    }
    if (field->text().trimmed().isEmpty()) {
        // Nothing typed: Return goes on to the checkout, so a sale needs no mouse.
        if (cart_->completeButton()->isEnabled()) cart_->completeButton()->click();
        return;
    }
    const PosCubit::ScannedCode scanned = cubit_->findScannedCode(field->text());
    if (scanned.product) {
        addFound(scanned.product, scanned.quantity, scanned.unitPrice);
        return;
    }
    if (scanned.refusal != PosCubit::ScannedCode::Refusal::none) {
        field->selectAll();
        refuse(ScaleLabelText::refusal(scanned.refusal, scanned.code, scanned.item));
        return;
    }
    // Not a code: a name the search narrowed to one product. Only a name counts, so a
    // misread barcode that is part of another never adds that one.
    const QString typed = field->text().trimmed();
    const QString before = cubit_->state().searchQuery;
    if (waiting) cubit_->searchProducts(typed);
    const PosState& state = cubit_->state();
    const auto& shown = *state.filteredProducts;
    if (state.searchQuery == typed && shown.size() == 1 &&
        SearchFold::fold(shown.front()->name).contains(SearchFold::fold(typed))) {
        addFound(shown.front(), 1);
        return;
    }
    if (state.searchQuery == typed && shown.size() > 1) {
        refuse(trKey("pos.scan.severalMatches", {{QStringLiteral("text"), typed}}));
        return;
    }
    if (waiting) cubit_->searchProducts(before);
    field->selectAll();
    refuse(trKey("pos.scan.unknownCode", {{QStringLiteral("code"), scanned.code}}));
}

void PosScreen::addFound(PosProductPtr product, double quantity, std::optional<double> unitPrice) {
    double inCart = 0;
    if (const CartPtr& cart = cubit_->state().cart) {
        for (const CartItemModel& item : cart->items)
            if (item.product->productId == product->productId) inCart += item.quantity;
    }
    const double stock = product->currentStock.value_or(0);
    if (product->isOutOfStock || (product->currentStock && stock < inCart + quantity)) {
        // Refused with the stock, and kept for the cashier to correct the quantity.
        searchBar_->field()->selectAll();
        QVariantMap args{{QStringLiteral("name"), product->name},
                         {QStringLiteral("quantity"), quantityText(quantity)},
                         {QStringLiteral("stock"), quantityText(std::max(0.0, stock))},
                         {QStringLiteral("inCart"), quantityText(inCart)}};
        // A product a blind stock take counts is refused the same, without its stock.
        const bool counted = BlindCounts::instance().contains(product->productId);
        refuse(trKey(counted
                         ? (inCart > 0 ? "pos.scan.notEnoughStockCountedWithCart" : "pos.scan.notEnoughStockCounted")
                         : (inCart > 0 ? "pos.scan.notEnoughStockWithCart" : "pos.scan.notEnoughStock"),
                     args));
        return;
    }
    SoundService::instance().play(SoundService::Cue::codeScanned);
    // Cleared at once: a scanner may already be typing the next code.
    searchBar_->field()->clear();
    focusSearch();
    cubit_->addUnits(product, quantity, unitPrice);
}

void PosScreen::toggleInsight() {
    // Acts on what shows: a card wanted but without room is brought in, making room.
    insightWanted_ = !grid_->insightShown();
    if (insightWanted_) cartShown_ = false;
    applyToggles();
}

void PosScreen::toggleCart() {
    cartShown_ = !cartShown_;
    if (cartShown_) insightWanted_ = false;
    applyToggles();
}

void PosScreen::applyToggles() {
    grid_->setInsightWanted(insightWanted_);
    cart_->setVisible(cartShown_);
    divider_->setVisible(cartShown_);
    showToggles();
    update();
}

void PosScreen::showToggles() {
    const auto& colors = PosThemeContext::posColors(this);
    // The icon font has one style: the "off" state is the same glyph, lighter. The analytics
    // toggle shows whether the card is on screen, not only wanted.
    const bool insight = grid_->insightShown();
    analyticsToggle_->setColor(ThemeColor(insight ? colors.accent : withOpacity(colors.accent, 0.45)));
    analyticsToggle_->setIconName(insight ? QStringLiteral("insights") : QStringLiteral("insights_outlined"));
    cartToggle_->setColor(ThemeColor(cartShown_ ? colors.accent : withOpacity(colors.accent, 0.45)));
    cartToggle_->setIconName(cartShown_ ? QStringLiteral("shopping_cart") : QStringLiteral("shopping_cart_outlined"));
}

void PosScreen::_addToCart(const PosProductPtr& product) {
    if (!product || product->isOutOfStock) return;
    cubit_->addToCart(product);
}

QCoro::Task<> PosScreen::_completeSale(std::optional<double> tendered) {
    auto cubit = cubit_;
    const CartPtr cart = cubit->state().cart;
    SalePayment payment;
    payment.method = paymentMethod_;
    if (paymentMethod_ == PaymentMethod::cash && tendered && cart)
        payment = SalePayment::cash(cart->totals.totalAmount, tendered);
    auto completing = cubit->completeSale(std::move(payment));
    co_await completing;
}

QCoro::Task<> PosScreen::_splitPayment() {
    const CartPtr cart = cubit_->state().cart;
    if (!cart || cart->items.empty()) co_return;
    QPointer<PosScreen> self(this);
    auto* dialog = new SplitPaymentDialog(cart->totals.totalAmount, window());
    QPointer<SplitPaymentDialog> answeredDialog(dialog);
    auto answered = awaitDialog(dialog);
    const int code = co_await answered;
    if (!self || !answeredDialog || code != QDialog::Accepted) co_return;
    // The cart may have changed meanwhile: the parts must fit the cart that is written.
    const CartPtr now = cubit_->state().cart;
    if (now != cart) co_return;
    auto cubit = cubit_;
    auto completing = cubit->completeSale(answeredDialog->payment());
    co_await completing;
}

void PosScreen::showDrawerButton() {
    // Always on the bar, so a till without a drawer says why it cannot open one.
    const std::optional<EscPosPrinter::Setup> printer = EscPosPrinter::configured();
    const bool drawer = printer && printer->drawer;
    drawerButton_->setEnabled(drawer);
    const QString why = !printer ? trKey("pos.drawer.noPrinter") : !drawer ? trKey("pos.drawer.noDrawer") : QString();
    const QString key = QStringLiteral(" (") + counterKeyName(CounterKey::drawer) + QLatin1Char(')');
    drawerButton_->setToolTip(drawer ? trKey("pos.drawer.open") + key : why);
    drawerButton_->setAccessibleDescription(why);
}

void PosScreen::announcePrinter(const RawPrinter::Result& result, const RawPrinter::Target& target,
                                const char* successKey) {
    if (result.ok()) {
        if (successKey) AppSnackBar::showSuccess(this, trKey(successKey));
        return;
    }
    // The sale is written whatever the printer does; the message says so.
    AppSnackBar::showError(
        this, EscPosPrinter::failureText(result, target) + QLatin1Char(' ') + trKey("receipt.escpos.saleKept"));
}

QCoro::Task<> PosScreen::pulseDrawer() {
    const std::optional<EscPosPrinter::Setup> printer = EscPosPrinter::configured();
    if (!printer || !printer->drawer) co_return;
    QPointer<PosScreen> self(this);
    auto opening = EscPosPrinter::openDrawer(*printer, printerDeadline_);
    const RawPrinter::Result opened = co_await opening;
    if (!self) co_return;
    announcePrinter(opened, printer->target, nullptr);
}

QCoro::Task<> PosScreen::_openDrawerByHand() {
    const std::optional<EscPosPrinter::Setup> printer = EscPosPrinter::configured();
    if (!printer || !printer->drawer) co_return;
    QPointer<PosScreen> self(this);
    // Asked every time, as the administrator's close of a shift is: an unlocked session
    // does not open the cash.
    auto asking = requireAdminVerification(window());
    const bool granted = co_await asking;
    if (!self || !granted) co_return;
    auto opening = EscPosPrinter::openDrawer(*printer, printerDeadline_);
    const RawPrinter::Result opened = co_await opening;
    if (!self) co_return;
    if (!opened.ok()) {
        AppSnackBar::showError(this, EscPosPrinter::failureText(opened, printer->target));
        co_return;
    }
    Q_EMIT drawerOpenedByHand(Cashier::current());
    AppSnackBar::showSuccess(this, trKey("pos.drawer.opened"));
    // Who opened the drawer without a sale: in the log always, and in the open shift, whose Z
    // report counts it, when the shop works in shifts.
    DebugLogger::log(QStringLiteral("Counter: the drawer was opened by hand by %1").arg(Cashier::current()));
    if (shifts_) {
        auto recording = settled(shifts_->recordDrawerOpened(QStringLiteral("Open drawer"), Cashier::current()));
        const ApiResult<bool> recorded = co_await recording;
        if (!self) co_return;
        if (recorded.isFailure()) AppSnackBar::showError(this, trKey("pos.drawer.notRecorded"));
        if (shiftStrip_) shiftStrip_->refresh();
    }
}

QCoro::Task<> PosScreen::_printReceipt(bool withoutAsking, bool openDrawer) {
    const CompletedSalePtr sale = cubit_->state().lastSale;
    if (!sale) co_return;
    QPointer<PosScreen> self(this);
    auto loading = loadReceiptSetup();
    const ReceiptSetup setup = co_await loading;
    if (!self) co_return;
    ReceiptSale shown = ReceiptSale::of(*sale);
    auto issuing = issuedTaxInvoiceOf(shown.id);
    shown.issuedTaxInvoice = co_await issuing;
    if (!self) co_return;
    auto eReading = eReceiptOf(shown.id);
    shown.eReceipt = co_await eReading;
    if (!self) co_return;
    shown.documentsRead = true;
    const ReceiptData receipt = receiptOf(shown, setup);
    if (const std::optional<EscPosPrinter::Setup> printer = EscPosPrinter::configured()) {
        auto printing = EscPosPrinter::printReceipt(receipt, *printer, openDrawer, layoutDirection() == Qt::RightToLeft,
                                                    printerDeadline_);
        const RawPrinter::Result printed = co_await printing;
        if (!self) co_return;
        announcePrinter(printed, printer->target, "receipt.printed");
        co_return;
    }
    QWidget* parent = completed_ ? static_cast<QWidget*>(completed_.data()) : window();
    auto printing = withoutAsking ? ReceiptPrinter::printWithoutAsking(parent, receipt, setup.paper())
                                  : ReceiptPrinter::print(parent, receipt, setup.paper());
    const ReceiptPrinter::Result printed = co_await printing;
    if (!self) co_return;
    ReceiptPrinter::announce(this, printed);
}

void PosScreen::showCompleted(CompletedSalePtr sale) {
    if (!sale) return;
    if (completed_) completed_->reject();
    auto* dialog = new SaleCompletedDialog(*sale, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->forwardTypingTo(searchBar_->field());
    completed_ = dialog;
    connect(dialog, &SaleCompletedDialog::printRequested, this, [this] { _printReceipt(); });
    connect(dialog, &QDialog::finished, this, [this] { focusSearch(); });
    const bool automatic = EffectiveSettings::current().printAutomatically;
    // A cash part opens the drawer, with the receipt when it prints by itself.
    const bool cash = sale->payment.hasCashPart();
    if (automatic)
        _printReceipt(true, cash);
    else if (cash)
        pulseDrawer();
    dialog->show();
    // Shown beside the page, not over its keyboard: the search keeps it for the next scan.
    focusSearch();
}

void PosScreen::renderProducts() {
    const ProductState& state = products_->state();
    if (std::holds_alternative<ProductLoading>(state)) {
        grid_->setCatalogueState(ProductGrid::CatalogueState::loading);
        return;
    }
    if (std::holds_alternative<ProductSuccess>(state)) {
        takeProducts();
        return;
    }
    grid_->setCatalogueState(ProductGrid::CatalogueState::other);
}

QCoro::Task<> PosScreen::takeProducts() {
    const auto* success = std::get_if<ProductSuccess>(&products_->state());
    if (!success) co_return;
    const ProductList list = success->products;
    const quint64 load = ++productLoad_;
    QPointer<PosScreen> self(this);
    // A large catalogue is converted off the window's thread.
    struct Offer {
        std::vector<PosProductPtr> products;
        std::shared_ptr<const PosCatalogueIndex> index;
        QStringList categories;
    };
    auto converting = QtConcurrent::run([list] {
        Offer offer;
        offer.products.reserve(static_cast<std::size_t>(list.size()));
        QSet<QString> categories;
        for (const ProductModel& product : list) {
            offer.products.push_back(std::make_shared<const PosProduct>(PosProduct::fromProduct(product)));
            categories.insert(offer.products.back()->categoryName);
        }
        offer.index = std::make_shared<const PosCatalogueIndex>(offer.products);
        offer.categories = QStringList(categories.begin(), categories.end());
        QCollator collator;
        std::sort(offer.categories.begin(), offer.categories.end(), collator);
        return offer;
    });
    Offer offer = co_await converting;
    if (!self || load != productLoad_ || cubit_->isClosed()) co_return;
    cubit_->setProducts(std::move(offer.products), std::move(offer.index));
    searchBar_->setCategories(offer.categories);
    grid_->setCatalogueState(ProductGrid::CatalogueState::loaded);
    grid_->setProducts(cubit_->state().filteredProducts, cubit_->state().searchQuery);
}

void PosScreen::renderPos() {
    const PosState next = cubit_->state();
    const PosState previous = shown_;
    shown_ = next;
    // Each sale starts on the shop's default method, whatever the last customer paid with.
    if (next.lastSale != previous.lastSale) paymentMethod_ = PaymentMethod::cash;
    grid_->setProducts(next.filteredProducts, next.searchQuery);
    cart_->render(next, paymentMethod_);
    // The first item of the next sale closes the last one's confirmation.
    if (next.cart && !previous.cart && completed_ && completed_->isVisible()) completed_->accept();
    // After every cart action the keyboard goes back to the search, for the next scan.
    if (next.cart != previous.cart || next.status != previous.status) focusSearch();
    // A refusal for another reason is news too; the same one again is not.
    if (next.status != previous.status || next.actionStatus != previous.actionStatus ||
        next.errorMessage != previous.errorMessage)
        react(previous, next);
}

void PosScreen::react(const PosState&, const PosState& next) {
    if (next.actionStatus == ActionStatus::completeSale) {
        if (next.status == PosStatus::success) {
            SoundService::instance().play(SoundService::Cue::saleCompleted);
            AppSnackBar::showSuccess(this, trKey("pos.saleCompletedSuccess"));
            products_->getProducts();
            insight_->load();
            showCompleted(next.lastSale);
        } else if (next.status == PosStatus::failure) {
            const FailureKind& refusal = next.errorKind;
            const char* key = "pos.saleFailed";
            if (refusal.is(shifts::ShiftLedger::Refusal::shiftRequired)) key = "shifts.error.shiftRequired";
            if (refusal.is(till_sync::WriteRefusal::numbersUnchecked)) key = "pos.numbersUnchecked";
            if (refusal.is(TaxInvoiceContent::Refusal::sellerNameTooLong)) key = "pos.sellerNameTooLong";
            if (refusal.is(TaxInvoiceContent::Refusal::vatNumberTooLong)) key = "pos.vatNumberTooLong";
            AppSnackBar::showError(this, trKey(key));
        }
        if (shiftStrip_) shiftStrip_->refresh();
        return;
    }
    if (next.status == PosStatus::failure && next.errorMessage) AppSnackBar::showError(this, *next.errorMessage);
}

}  // namespace pos
