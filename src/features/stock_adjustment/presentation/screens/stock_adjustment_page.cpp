#include "features/stock_adjustment/presentation/screens/stock_adjustment_page.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/home_cubit.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/app_snack_bar.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "features/stock_adjustment/presentation/dialogs/complete_adjustment_dialog.h"
#include "features/stock_adjustment/presentation/sections/adjustment_header.h"
#include "features/stock_adjustment/presentation/sections/footer_actions.h"
#include "features/stock_adjustment/presentation/sections/impact_analysis_panel.h"
#include "features/stock_adjustment/presentation/sections/product_search_section.h"
#include "features/stock_adjustment/presentation/tables/adjustment_quantity_field.h"
#include "features/stock_adjustment/presentation/tables/adjustment_table.h"

#include <QCoro/QCoroFuture>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace stock_adjustment {

namespace {

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setAutoFillBackground(true);
    auto paint = [line] {
        QPalette p = line->palette();
        p.setColor(QPalette::Window, AppTheme::colors().outlineVariant);
        line->setPalette(p);
    };
    paint();
    AppTheme::onChange(line, paint);
    return line;
}

}  // namespace

StockAdjustmentPage::StockAdjustmentPage(QWidget* parent) : StockAdjustmentPage(std::shared_ptr<HomeCubit>(), parent) {}

StockAdjustmentPage::StockAdjustmentPage(std::shared_ptr<HomeCubit> home, QWidget* parent)
    : QWidget(parent), home_(std::move(home)) {
    auto& sl = serviceLocator();
    cubit_ = std::make_shared<StockAdjustmentCubit>(sl.get<StockAdjustmentDatasource>());
    cubit_->initialize();
    products_ = std::make_shared<ProductCubit>(sl.get<ProductLocalDatasource>());
    products_->getProducts();

    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new AdjustmentHeader(cubit_, this);
    column->addWidget(header_);
    column->addWidget(divider(this));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    search_ = new ProductSearchSection(cubit_, products_, this);
    left->addWidget(search_);
    auto* scroll = makeScrollArea(Qt::Vertical, this);
    auto* tableHost = new QWidget;
    auto* tableColumn = new QVBoxLayout(tableHost);
    tableColumn->setContentsMargins(16, 0, 16, 16);
    table_ = new AdjustmentTable(cubit_, tableHost);
    tableColumn->addWidget(table_);
    tableColumn->addStretch(1);
    scroll->setWidget(tableHost);
    makeScrollAreaTransparent(scroll);
    left->addWidget(scroll, 1);
    body->addLayout(left, 1);
    panel_ = new ImpactAnalysisPanel(cubit_, this);
    body->addWidget(panel_);
    column->addLayout(body, 1);

    column->addWidget(divider(this));
    footer_ = new FooterActions(
        cubit_, [this] { requestComplete(); }, this);
    column->addWidget(footer_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    connect(table_, &AdjustmentTable::quantityEntered, this, [this] { focusSearch(); });
    // The search shows once the products are read: it takes the keyboard then, unless a
    // field holds it.
    connect(products_.get(), &CubitBase::stateChanged, this, [this] {
        if (isVisible() && !qobject_cast<QLineEdit*>(QApplication::focusWidget())) focusSearch();
    });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        header_->render();
        search_->render();
        table_->render();
        panel_->render();
        footer_->render();
    });
    // after the shell has finished mounting the page
    if (home_) QTimer::singleShot(0, this, [this] { performPendingAction(); });
}

void StockAdjustmentPage::performPendingAction() {
    if (!home_) return;
    const HomeState state = home_->state();
    if (state.index != HomeDestination::stockAdjustment || state.action != PageAction::continueAdjustment) return;
    home_->clearAction();
    cubit_->loadDraft(state.adjustmentId);
}

StockAdjustmentPage::~StockAdjustmentPage() {
    cubit_->close();
    products_->close();
}

CompleteAdjustmentDialog* StockAdjustmentPage::completeDialog() const { return dialog_.data(); }

void StockAdjustmentPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusSearch();
}

void StockAdjustmentPage::focusSearch() { search_->search()->setFocus(Qt::OtherFocusReason); }

void StockAdjustmentPage::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (command && event->key() == Qt::Key_S) {
        cubit_->saveDraft();
        event->accept();
        return;
    }
    // Key_Enter is the keypad's; Key_Return the main Enter key.
    if (command && event->key() == Qt::Key_Return && !keypad) {
        requestComplete();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        const auto* loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
        if (loaded && loaded->selectedRowId) cubit_->removeProduct(*loaded->selectedRowId);
        event->accept();
        return;
    }
    // Typing on the page itself (after a click on it) goes to the search: a scan is taken
    // wherever the keyboard was.
    if (!command && !(event->modifiers() & Qt::AltModifier) && !event->text().isEmpty() &&
        event->text().front().isPrint()) {
        focusSearch();
        QApplication::sendEvent(search_->search(), event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StockAdjustmentPage::requestComplete() {
    if (AdjustmentQuantityField* refused = table_->commitTypedQuantities()) {
        refused->setFocus(Qt::OtherFocusReason);
        AppSnackBar::showError(this, trKey("stockAdjustments.form.quantityInputErrors"), 2000);
        return;
    }
    cubit_->requestCompleteAdjustment();
}

void StockAdjustmentPage::onState() {
    const auto* loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
    if (!loaded) return;
    if (loaded->showCompleteDialog && !isCompleteDialogOpen_) {
        openCompleteDialog();
    } else if (!loaded->showCompleteDialog && isCompleteDialogOpen_) {
        isCompleteDialogOpen_ = false;
        if (dialog_) dialog_->reject();
    }
    // The state may have moved on while the dialog was opened or closed.
    loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
    if (!loaded) return;
    if (loaded->successMessage) {
        AppSnackBar::showSuccess(this, *loaded->successMessage);
        // Lines added after this completion must start from the stored stock.
        products_->getProducts();
        cubit_->clearSuccessMessage();
        return;  // the clear above runs this listener again for an error message
    }
    if (loaded->errorMessage) {
        AppSnackBar::showError(this, *loaded->errorMessage, 2000);
        cubit_->clearErrorMessage();
    }
}

void StockAdjustmentPage::openCompleteDialog() {
    isCompleteDialogOpen_ = true;
    auto* dialog =
        new CompleteAdjustmentDialog([this] { cubit_->dismissCompleteDialog(); }, [this] { onConfirm(); }, this);
    dialog_ = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog_ == dialog) isCompleteDialogOpen_ = false;
        dialog->deleteLater();
    });
    dialog->open();
}

QCoro::Task<> StockAdjustmentPage::onConfirm() {
    QPointer<StockAdjustmentPage> self(this);
    auto popping = DebugLogger::logAwaited(QStringLiteral("onConfirm: popping CompleteAdjustmentDialog"));
    co_await popping;
    if (!self) co_return;
    isCompleteDialogOpen_ = false;
    if (dialog_) dialog_->accept();
    cubit_->dismissCompleteDialog();
    auto calling = DebugLogger::logAwaited(QStringLiteral("onConfirm: calling _authorizeAndComplete"));
    co_await calling;
    if (!self) co_return;
    authorizeAndComplete();
}

QCoro::Task<> StockAdjustmentPage::authorizeAndComplete() {
    QPointer<StockAdjustmentPage> self(this);
    auto started = DebugLogger::logAwaited(QStringLiteral("_authorizeAndComplete: START"));
    co_await started;
    if (!self) {
        auto gone = DebugLogger::logAwaited(QStringLiteral("_authorizeAndComplete: context unmounted, returning"));
        co_await gone;
        co_return;
    }
    auto asked = showAdminPasswordDialog(this);
    const bool authorized = co_await asked;
    auto resolved =
        DebugLogger::logAwaited(QStringLiteral("_authorizeAndComplete: admin dialog resolved, authorized=") +
                                (authorized ? QStringLiteral("true") : QStringLiteral("false")));
    co_await resolved;
    if (!authorized) {
        auto refused = DebugLogger::logAwaited(QStringLiteral("_authorizeAndComplete: not authorized, returning"));
        co_await refused;
        co_return;
    }
    if (!self) {
        auto gone = DebugLogger::logAwaited(QStringLiteral("_authorizeAndComplete: context unmounted, returning"));
        co_await gone;
        co_return;
    }
    auto calling = DebugLogger::logAwaited(QStringLiteral("_authorizeAndComplete: calling cubit.completeAdjustment()"));
    co_await calling;
    if (!self) co_return;
    cubit_->completeAdjustment();
    auto returned = DebugLogger::logAwaited(
        QStringLiteral("_authorizeAndComplete: completeAdjustment() call returned (fire-and-forget)"));
    co_await returned;
}

}  // namespace stock_adjustment
