#include "features/product/presentation/widgets/product_list_view.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/components/desktop_detail_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_animation.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/empty_state_view.h"
#include "core/widgets/material_icon_view.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/dialogs/product_details_dialog.h"
#include "features/product/presentation/widgets/product_form_routes.h"
#include "features/product/presentation/widgets/product_grid.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Rows kept hidden beyond the page shown: a page's worth.
constexpr int kSpareRows = 20;

template <typename T, typename F>
QString bracketed(const QList<T>& items, F text) {
    QStringList parts;
    for (const auto& item : items) parts << text(item);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

ProductListView::ProductListView(std::shared_ptr<ProductCubit> cubit, QWidget* parent)
    : QWidget(parent),
      cubit_(std::move(cubit)),
      rows_(
          [this](const ProductModel& product, const ProductCharacteristicChips::Data& chips) {
              return new ProductCard(
                  product, chips,
                  {[this](const QString& id) { confirmDelete(id); }, [this](const QString& id) { editProduct(id); },
                   [this](const QString& id) { viewProduct(id); },
                   [this](const QString& id, Qt::KeyboardModifiers held) { pick(id, held); }});
          },
          kSpareRows) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    root->addWidget(stack_);

    notFound_ = new AppAnimation(AppAnimation::Kind::notFound, stack_);
    loading_ = new AppAnimation(AppAnimation::Kind::loading, stack_);
    stack_->addWidget(notFound_);
    stack_->addWidget(loading_);
    noProductsYet_ = new EmptyStateView(
        QStringLiteral("inventory_2"), trKey("products.emptyTitle"), trKey("products.emptyMessage"),
        trKey("products.addFirst"), [this] { Q_EMIT addProductRequested(); }, stack_);
    stack_->addWidget(noProductsYet_);

    failure_ = new QWidget(stack_);
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->addStretch(1);
    failureColumn->addWidget(
        new MaterialIconView(QStringLiteral("error_outline"), 48, &AppThemeColors::error, failure_), 0,
        Qt::AlignHCenter);
    failureMessage_ = new AppLabel(QString(), AppTextStyles::body(), failure_);
    failureMessage_->setAlignment(Qt::AlignHCenter);
    failureMessage_->setMaxLines(0);
    failureColumn->addWidget(failureMessage_);
    auto* retry = new SecondaryButton(
        trKey("common.retry"), [this] { cubit_->getProducts(); }, QStringLiteral("refresh"), failure_);
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch(1);
    retry_ = retry;
    stack_->addWidget(failure_);

    content_ = new QWidget(stack_);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(8);
    views_ = new QStackedWidget(content_);
    listArea_ = new QScrollArea(views_);
    listArea_->setFrameShape(QFrame::NoFrame);
    listArea_->setWidgetResizable(true);
    listArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listContent = new QWidget;
    listLayout_ = new QVBoxLayout(listContent);
    listLayout_->setContentsMargins(0, 0, 4, 0);
    listLayout_->setSpacing(4);
    listLayout_->addStretch(1);
    listArea_->setWidget(listContent);
    makeScrollAreaTransparent(listArea_);
    views_->addWidget(listArea_);
    grid_ =
        new ProductGrid({[this](const QString& id) { confirmDelete(id); },
                         [this](const QString& id) { editProduct(id); }, [this](const QString& id) { viewProduct(id); },
                         [this](const QString& id, Qt::KeyboardModifiers held) { pick(id, held); }},
                        views_);
    views_->addWidget(grid_);
    contentColumn->addWidget(views_, 1);

    pager_ = new QWidget(content_);
    auto* pagerRow = new QHBoxLayout(pager_);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    pagerRow->setSpacing(8);
    pagerRow->addStretch(1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    previous_ = new AppIconButton(rtl ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"), 22,
                                  &AppThemeColors::onSurface, pager_);
    next_ = new AppIconButton(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 22,
                              &AppThemeColors::onSurface, pager_);
    pagerLabel_ = new AppLabel(QString(), AppTextStyles::bodySmall().withWeight(600), pager_);
    pagerRow->addWidget(previous_);
    pagerRow->addWidget(pagerLabel_);
    pagerRow->addWidget(next_);
    pagerRow->addStretch(1);
    connect(previous_, &QAbstractButton::clicked, this, [this] { cubit_->previousPage(); });
    connect(next_, &QAbstractButton::clicked, this, [this] { cubit_->nextPage(); });
    contentColumn->addWidget(pager_);
    stack_->addWidget(content_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

ProductListView::Shown ProductListView::shown() const {
    QWidget* current = stack_->currentWidget();
    if (current == loading_) return Shown::loading;
    if (current == failure_) return Shown::failure;
    if (current == content_) return views_->currentWidget() == grid_ ? Shown::grid : Shown::list;
    if (current == noProductsYet_) return Shown::noProductsYet;
    return Shown::notFound;
}

bool ProductListView::pagerVisible() const { return stack_->currentWidget() == content_ && !pager_->isHidden(); }

QString ProductListView::pagerText() const { return pagerLabel_->text(); }

void ProductListView::render() {
    const quint64 turn = ++renders_;
    pending_ = false;
    const ProductState& state = cubit_->state();
    if (std::holds_alternative<ProductLoading>(state)) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    if (const auto* failure = std::get_if<ProductFailure>(&state)) {
        failureMessage_->setText(failure->message);
        stack_->setCurrentWidget(failure_);
        return;
    }
    const auto* success = std::get_if<ProductSuccess>(&state);
    if (success && !success->allProducts.isSameList(checkedCatalogue_)) {
        checkedCatalogue_ = success->allProducts;
        if (selection_.keepOnly(checkedCatalogue_)) Q_EMIT selectionChanged();
    }
    if (!success || success->products.isEmpty()) {
        page_ = ProductList();
        // No filter can find what the shop does not have yet: say what to do first.
        stack_->setCurrentWidget(success && success->allProducts.isEmpty() ? static_cast<QWidget*>(noProductsYet_)
                                                                           : notFound_);
        return;
    }
    const bool grid = success->viewType == ProductViewType::grid;
    QList<ProductModel> lacking;
    for (const ProductModel& product : success->pagedProducts())
        if (!(grid ? grid_->hasCardFor(product) : rows_.has(product))) lacking << product;
    if (lacking.isEmpty()) {
        showPage(*success, {});
        return;
    }
    pending_ = true;
    showWhenChipsAreIn(turn, std::move(lacking));
}

// New cards are made with their chips complete, so a page lays out and paints once.
QCoro::Task<> ProductListView::showWhenChipsAreIn(quint64 turn, QList<ProductModel> lacking) {
    QPointer<ProductListView> self(this);
    auto loading = ProductCharacteristicChips::load(std::move(lacking));
    const ProductCharacteristicChips::Data chips = co_await loading;
    if (!self || turn != renders_) co_return;  // a later state took over
    const auto* success = std::get_if<ProductSuccess>(&cubit_->state());
    if (!success) co_return;
    pending_ = false;
    showPage(*success, chips);
}

void ProductListView::showPage(const ProductSuccess& state, const ProductCharacteristicChips::Data& chips) {
    page_ = state.pagedProducts();
    if (state.viewType == ProductViewType::grid) {
        grid_->setProducts(page_, chips);
        views_->setCurrentWidget(grid_);
    } else {
        setRows(page_, chips);
        views_->setCurrentWidget(listArea_);
    }
    markSelected();
    const int pages = state.totalPages();
    pager_->setVisible(pages > 1);
    pagerLabel_->setText(
        trKey("documents.pageOf", {{QStringLiteral("page"), state.page + 1}, {QStringLiteral("count"), pages}}));
    previous_->setEnabled(state.page > 0);
    next_->setEnabled(state.page < pages - 1);
    stack_->setCurrentWidget(content_);
}

void ProductListView::setRows(const ProductList& products, const ProductCharacteristicChips::Data& chips) {
    rowOrder_ = rows_.take(products, chips);
    // Rows left over stay in the layout, hidden; only rows out of place move.
    for (int i = 0; i < rowOrder_.size(); ++i) {
        ProductCard* row = rowOrder_[i];
        if (listLayout_->indexOf(row) != i) {
            listLayout_->removeWidget(row);
            listLayout_->insertWidget(i, row);
        }
        row->show();
    }
}

QStringList ProductListView::selectedIds() const {
    const auto* success = std::get_if<ProductSuccess>(&cubit_->state());
    if (!success) return {};
    return selection_.ordered(success->products, success->allProducts);
}

void ProductListView::clearSelection() {
    if (selection_.isEmpty()) return;
    selection_.clear();
    markSelected();
    Q_EMIT selectionChanged();
}

void ProductListView::pick(const QString& productId, Qt::KeyboardModifiers modifiers) {
    const auto* success = std::get_if<ProductSuccess>(&cubit_->state());
    if (!success) return;
    if (modifiers & Qt::ShiftModifier)
        selection_.extendTo(productId, success->products);
    else
        selection_.toggle(productId);
    markSelected();
    Q_EMIT selectionChanged();
}

void ProductListView::keyPressEvent(QKeyEvent* event) {
    const auto* success = std::get_if<ProductSuccess>(&cubit_->state());
    if (success && event->matches(QKeySequence::SelectAll)) {
        selection_.addAll(success->products);
        markSelected();
        Q_EMIT selectionChanged();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !selection_.isEmpty()) {
        clearSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProductListView::markSelected() {
    for (ProductCard* row : rows_.all()) row->setSelected(selection_.contains(row->product().id));
    for (ProductGridCard* card : grid_->allCards()) card->setSelected(selection_.contains(card->product().id));
}

std::optional<ProductModel> ProductListView::findOnPage(const QString& id) const {
    for (const ProductModel& product : page_)
        if (product.id == id) return product;
    return std::nullopt;
}

QCoro::Task<> ProductListView::viewProduct(QString productId) {
    QPointer<ProductListView> self(this);
    const auto found = findOnPage(productId);
    if (!found) co_return;
    const ProductModel product = *found;
    {
        const QString category =
            product.categoryName ? QLatin1Char('"') + *product.categoryName + QLatin1Char('"') : QStringLiteral("null");
        auto logged =
            DebugLogger::log(QStringLiteral("ProductList._viewProduct: START productId=%1, categoryId=%2, category=%3")
                                 .arg(product.id)
                                 .arg(product.categoryId)
                                 .arg(category));
        co_await logged;
    }
    if (!self) co_return;
    QPointer<DesktopDetailDialogLoading> loading =
        new DesktopDetailDialogLoading(QStringLiteral("Loading product details…"), window());
    loading->setBarrierDismissible(false);
    loading->open();
    auto closeLoading = [&loading] {
        if (loading) {
            loading->close();
            loading->deleteLater();
        }
    };

    bool loaded = false;
    ProductCharacteristicsEditContext context;
    try {
        auto useCase = serviceLocator().get<SaveProductWithCharacteristicsUseCase>();
        auto resolved = DebugLogger::log(QStringLiteral(
            "ProductList._viewProduct: useCase resolved OK, calling loadExistingProductCharacteristics"));
        co_await resolved;
        auto task = useCase->loadExistingProductCharacteristics(product.categoryId, product.id);
        context = co_await task;
        const QString line =
            QStringLiteral(
                "ProductList._viewProduct: loaded — categoryCharacteristics=%1 (%2), characteristicValues=%3 (%4), optionKeys=%5")
                .arg(context.characteristics.size())
                .arg(bracketed(context.characteristics, [](const Characteristic& c) { return c.id; }))
                .arg(context.values.size())
                .arg(bracketed(context.values, [](const ProductCharacteristicValue& v) { return v.characteristicId; }))
                .arg(bracketed(context.optionsByCharacteristicId.keys(), [](const QString& k) { return k; }));
        auto loadedLog = DebugLogger::log(line);
        co_await loadedLog;
        loaded = true;
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("ProductList._viewProduct: EXCEPTION %1\n%2")
                             .arg(QString::fromUtf8(e.what()), QStringLiteral("(no stack trace)")));
    }
    if (!self) {
        if (loaded)
            DebugLogger::log(QStringLiteral("ProductList._viewProduct: context unmounted after load, aborting"));
        closeLoading();
        co_return;
    }
    closeLoading();
    ProductDetailsDialog::Data data{product, {}, {}, {}};
    if (loaded) {
        DebugLogger::log(QStringLiteral("ProductList._viewProduct: showing ProductDetailsDialog with real data"));
        data.categoryCharacteristics = context.characteristics;
        data.characteristicValues = context.values;
        data.optionsByCharacteristicId = context.optionsByCharacteristicId;
    } else {
        DebugLogger::log(QStringLiteral("ProductList._viewProduct: falling back to bare dialog (NO characteristics)"));
    }
    auto shown = ProductDetailsDialog::show(this, data);
    co_await shown;
}

QCoro::Task<> ProductListView::editProduct(QString productId) {
    QPointer<ProductListView> self(this);
    const auto found = findOnPage(productId);
    if (!found) co_return;
    auto opened = openEditProductPage(this, *found);
    const bool saved = co_await opened;
    if (!self || !saved) co_return;
    cubit_->getProducts();
}

QCoro::Task<> ProductListView::confirmDelete(QString productId) {
    QPointer<ProductListView> self(this);
    const auto found = findOnPage(productId);
    if (!found) co_return;
    const ProductModel product = *found;
    auto confirmed = std::make_shared<bool>(false);
    auto asked = showDeleteConfirmation(
        this, product.name, [confirmed] { *confirmed = true; }, trKey("products.deleteTitle"));
    co_await asked;
    if (!self || !*confirmed) co_return;
    auto verified = showAdminPasswordDialog(this);
    const bool allowed = co_await verified;
    if (!allowed || !self) co_return;
    auto cubit = cubit_;
    auto deleting = cubit->deleteProduct(product.id);
    const ProductDeleteResult result = co_await deleting;
    if (!self) co_return;
    if (result.deleted)
        AppSnackBar::showSuccess(this, trKey("products.deletedSuccess", {{"name", product.name}}), 2000);
    else
        AppSnackBar::showError(this, result.message.value_or(QString()));
}
