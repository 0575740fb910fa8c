#include "features/stock_receipts/presentation/screens/stock_entry_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/page_header.h"
#include "core/widgets/progress_spinner.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"
#include "features/stock_receipts/presentation/sections/stock_entry_details.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_filter_bar.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_kpi_row.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_table.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString entriesKey(const StockEntryState& s) {
    QString key = QStringLiteral("%1|%2|").arg(s.totalCount).arg(int(s.loadStatus));
    key += s.selectedEntry ? s.selectedEntry->id : QString();
    for (const StockEntryModel& e : s.entries)
        key += QLatin1Char(';') + e.id + QLatin1Char(',') + e.supplier.companyName.value_or(QString()) +
               QLatin1Char(',') + e.receiptDate.toString(Qt::ISODateWithMs) + QLatin1Char(',') +
               QString::number(e.totalCost()) + QLatin1Char(',') + QString::number(e.lines.size());
    return key;
}

QString entryKey(const StockEntryModel& e) {
    QString key = e.id + QLatin1Char('|') + e.supplier.companyName.value_or(QString()) + QLatin1Char('|') +
                  e.receiptDate.toString(Qt::ISODateWithMs) + QLatin1Char('|') + e.note.value_or(QString());
    for (const StockEntryLineModel& l : e.lines)
        key += QStringLiteral(";%1,%2,%3").arg(l.product.productName).arg(l.quantity).arg(l.costPrice);
    return key;
}

}  // namespace

StockEntryScreen::StockEntryScreen(std::shared_ptr<HomeCubit> home, QWidget* parent)
    : QWidget(parent), home_(std::move(home)) {
    auto& sl = serviceLocator();
    products_ = std::make_shared<ProductCubit>(sl.get<ProductLocalDatasource>());
    products_->getProducts();
    suppliers_ = SuppliersCubit::create();
    entries_ = std::make_shared<StockEntryCubit>(sl.get<StockEntryDatasource>());
    entries_->loadEntries();

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(8, 8, 8, 8);
    row_->setSpacing(8);
    main_ = new QWidget(this);
    column_ = new QVBoxLayout(main_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* record = new PrimaryButton(
        trKey("stockReceipts.recordReceipt"), [this] { recordReceipt(StockEntryMode::create, std::nullopt); },
        QStringLiteral("add"));
    header_ =
        new PageHeader(trKey("stockReceipts.pageTitle"), trKey("stockReceipts.pageSubtitle"), {record}, nullptr, main_);
    column_->addWidget(header_);
    column_->addSpacing(24);
    kpiHost_ = new QWidget(main_);
    auto* kpiLayout = new QVBoxLayout(kpiHost_);
    kpiLayout->setContentsMargins(0, 0, 0, 16);
    column_->addWidget(kpiHost_);
    filterHost_ = new QWidget(main_);
    auto* filterLayout = new QVBoxLayout(filterHost_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(filterHost_);
    column_->addSpacing(8);

    auto* contentHost = new QWidget(main_);
    contentStack_ = new QStackedLayout(contentHost);
    auto* spinnerBox = new QWidget(contentHost);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new ProgressSpinner(32, 3, &AppThemeColors::primary, spinnerBox), 0, Qt::AlignCenter);
    spinner_ = spinnerBox;
    contentStack_->addWidget(spinner_);
    auto* errorBox = new QWidget(contentHost);
    auto* errorLayout = new QVBoxLayout(errorBox);
    error_ = new AppLabel(QString(), AppTextStyles::body(), errorBox);
    error_->setColor(&AppThemeColors::error);
    error_->setAlignment(Qt::AlignHCenter);
    error_->setMaxLines(0);
    errorLayout->addStretch(1);
    errorLayout->addWidget(error_);
    errorLayout->addStretch(1);
    contentStack_->addWidget(errorBox);
    empty_ = new StockEntryEmptyState([this] { recordReceipt(StockEntryMode::create, std::nullopt); }, contentHost);
    contentStack_->addWidget(empty_);
    tableHost_ = new QWidget(contentHost);
    auto* tableLayout = new QVBoxLayout(tableHost_);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    contentStack_->addWidget(tableHost_);
    column_->addWidget(contentHost, 1);
    row_->addWidget(main_, 9);

    connect(entries_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
    // after the first frame, as the page's own load and its pending action
    QTimer::singleShot(0, this, [this] {
        entries_->loadEntries();
        performPendingAction();
    });
}

StockEntryScreen::~StockEntryScreen() {
    entries_->close();
    suppliers_->close();
    products_->close();
}

void StockEntryScreen::performPendingAction() {
    if (!home_) return;
    const HomeState state = home_->state();
    switch (state.action) {
    case PageAction::createStockEntry:
        recordReceipt(StockEntryMode::create, std::nullopt);
        home_->clearAction();
        break;
    case PageAction::restock:
        recordReceipt(StockEntryMode::restock, state.restockProduct);
        home_->clearAction();
        break;
    case PageAction::selectStockEntry:
        if (state.stockEntry) entries_->selectEntry(*state.stockEntry);
        home_->clearAction();
        break;
    default: break;
    }
}

void StockEntryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void StockEntryScreen::applyWidth(int width) {
    const int inner = width - 16;
    const bool wide = inner >= wideFrom;
    if (wide != wide_) {
        wide_ = wide;
        // a receipt chosen before the switch opens no dialog
        narrowDialogId_ = entries_->state().selectedEntry ? std::optional<QString>(entries_->state().selectedEntry->id)
                                                          : std::nullopt;
        panelKey_.clear();
        renderPanel();
    }
    const int columnWidth = wide_ && entries_->state().selectedEntry ? (inner - 8) * 9 / 14 : inner;
    const bool figures = columnWidth > figuresAbove;
    if (figures != figuresShown_) {
        figuresShown_ = figures;
        kpiHost_->setVisible(figures);
        figuresKey_.clear();
        renderFigures();
    }
}

void StockEntryScreen::render() {
    renderFigures();
    renderFilterBar();
    renderContent();
    renderPanel();
    applyWidth(width());
    watchNarrowSelection();
    reactToAction();
}

void StockEntryScreen::renderFigures() {
    kpiHost_->setVisible(figuresShown_);
    if (!figuresShown_) return;
    const StockEntryState& s = entries_->state();
    const bool loading = s.loadStatus == StockEntryLoadStatus::loading;
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(s.summary.totalReceipts)
                            .arg(s.summary.totalValue)
                            .arg(s.summary.pendingCount)
                            .arg(int(loading));
    if (key == figuresKey_ && kpi_) return;
    figuresKey_ = key;
    if (kpi_) kpi_->deleteLater();
    kpi_ = new StockEntryKpiRow(s.summary, loading, kpiHost_);
    kpiHost_->layout()->addWidget(kpi_);
}

void StockEntryScreen::renderFilterBar() {
    const StockEntryState& s = entries_->state();
    const StockEntryFilter& f = s.filter;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(f.supplierId.value_or(QStringLiteral("-")))
                            .arg(f.dateRange ? DateRangeButton::formatDateRange(*f.dateRange) : QStringLiteral("-"))
                            .arg(f.status ? int(*f.status) : -1)
                            .arg(s.selectedSupplier && s.selectedSupplier->id ? *s.selectedSupplier->id : QString())
                            .arg(s.selectedSupplier ? s.selectedSupplier->companyName.value_or(QString()) : QString());
    if (key == filterKey_ && filterBar_) return;
    filterKey_ = key;
    StockEntryFilterBar::Callbacks callbacks;
    auto cubit = entries_;
    callbacks.onStatus = [cubit](std::optional<StockEntryStatus> status) {
        cubit->applyFilter(std::nullopt, std::nullopt, status, false, false, !status.has_value());
    };
    callbacks.onSupplier = [cubit](std::optional<SupplierRef> ref) {
        cubit->selectSupplier(ref);
        cubit->applyFilter(ref ? ref->id : std::nullopt, std::nullopt, std::nullopt, !ref.has_value());
    };
    callbacks.onDateRange = [cubit](std::optional<StockEntryFilter::DateRange> range) {
        cubit->applyFilter(std::nullopt, range, std::nullopt, false, !range.has_value());
    };
    callbacks.onClear = [cubit] { cubit->clearFilters(); };
    // replaced after the current event: the old bar may be the sender
    if (filterBar_) {
        filterBar_->hide();
        filterBar_->deleteLater();
    }
    filterBar_ = new StockEntryFilterBar(suppliers_, f, s.selectedSupplier, std::move(callbacks), filterHost_);
    filterHost_->layout()->addWidget(filterBar_);
}

void StockEntryScreen::renderContent() {
    const StockEntryState& s = entries_->state();
    if (s.loadStatus == StockEntryLoadStatus::loading && s.entries.isEmpty()) {
        content_ = Content::spinner;
        contentStack_->setCurrentWidget(spinner_);
        return;
    }
    if (s.loadStatus == StockEntryLoadStatus::failure) {
        content_ = Content::error;
        error_->setText(s.loadError.value_or(trKey("stockReceipts.genericErrorMessage")));
        contentStack_->setCurrentWidget(error_->parentWidget());
        return;
    }
    if (s.entries.isEmpty()) {
        content_ = Content::empty;
        contentStack_->setCurrentWidget(empty_);
        return;
    }
    content_ = Content::table;
    const QString key = entriesKey(s);
    if (key != tableKey_ || !table_) {
        tableKey_ = key;
        if (table_) {
            table_->hide();
            table_->deleteLater();
        }
        StockEntryTable::Callbacks callbacks;
        auto cubit = entries_;
        callbacks.onSelect = [cubit](const StockEntryModel& e) { cubit->selectEntry(e); };
        callbacks.onEdit = [this](const StockEntryModel& e) { openEditEntry(e); };
        callbacks.onDelete = [this](const StockEntryModel& e) { confirmDelete(e); };
        callbacks.onLoadMore = [cubit] { cubit->loadMore(); };
        table_ = new StockEntryTable(
            s.entries, s.selectedEntry ? std::optional<QString>(s.selectedEntry->id) : std::nullopt, s.totalCount,
            s.loadStatus == StockEntryLoadStatus::loading, std::move(callbacks), tableHost_);
        tableHost_->layout()->addWidget(table_);
    }
    contentStack_->setCurrentWidget(tableHost_);
}

void StockEntryScreen::renderPanel() {
    const auto& selected = entries_->state().selectedEntry;
    const bool want = wide_ && selected.has_value();
    const QString key = want ? entryKey(*selected) : QString();
    if (key == panelKey_ && (panel_ != nullptr) == want) return;
    panelKey_ = key;
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    if (!want) return;
    const StockEntryModel entry = *selected;
    panel_ = new StockEntryDetailsPanel(
        entry, entries_, [this, entry] { openEditEntry(entry); }, this);
    row_->addWidget(panel_, 5);
}

void StockEntryScreen::watchNarrowSelection() {
    const auto& selected = entries_->state().selectedEntry;
    const std::optional<QString> id = selected ? std::optional<QString>(selected->id) : std::nullopt;
    if (id == lastSelectedId_) return;
    lastSelectedId_ = id;
    if (!id) {
        narrowDialogId_.reset();
        return;
    }
    // the dialog belongs to the table of a narrow window
    if (wide_ || content_ != Content::table || narrowDialogId_ == id) return;
    narrowDialogId_ = id;
    showDetailsDialog(*selected);
}

QCoro::Task<> StockEntryScreen::showDetailsDialog(StockEntryModel entry) {
    QPointer<StockEntryScreen> self(this);
    auto cubit = entries_;
    auto shown = StockEntryDetailsDialog::show(
        this, entry,
        [this, self, entry] {
            if (self) openEditEntry(entry);
        },
        [this, self, entry] {
            if (self) confirmDelete(entry);
        });
    co_await shown;
    if (!self) co_return;
    cubit->clearSelection();
    narrowDialogId_.reset();
}

void StockEntryScreen::reactToAction() {
    const StockEntryActionStatus status = entries_->state().actionStatus;
    if (status == lastAction_) return;
    lastAction_ = status;
    if (status == StockEntryActionStatus::idle) return;
    const QString error = entries_->state().actionError.value_or(trKey("stockReceipts.actionError"));
    // after the writer has read the outcome, as a stream listener would
    QTimer::singleShot(0, this, [this, status, error] {
        if (status == StockEntryActionStatus::success)
            AppSnackBar::showSuccess(this, trKey("stockReceipts.actionDone"));
        else
            AppSnackBar::showError(this, error);
        entries_->resetActionStatus();
    });
}

QCoro::Task<std::optional<StockEntryModel>> StockEntryScreen::openNewEntry(StockEntryMode mode,
                                                                           std::optional<ProductRef> product) {
    // the form records through a holder of its own, closed with the form
    auto own = std::make_shared<StockEntryCubit>(serviceLocator().get<StockEntryDatasource>());
    auto opened = NewStockEntryScreen::open(own, mode, std::nullopt, std::move(product));
    auto saved = co_await opened;
    own->close();
    co_return saved;
}

QCoro::Task<> StockEntryScreen::recordReceipt(StockEntryMode mode, std::optional<ProductRef> product) {
    QPointer<StockEntryScreen> self(this);
    auto cubit = entries_;
    auto opened = openNewEntry(mode, std::move(product));
    const auto saved = co_await opened;
    if (!self || !saved) co_return;
    // The form recorded through its own holder: the page says it worked.
    AppSnackBar::showSuccess(this, trKey("stockReceipts.receiptSaved"));
    cubit->clearFilters();
}

void StockEntryScreen::openEditEntry(const StockEntryModel& entry) {
    NewStockEntryScreen::open(entries_, StockEntryMode::edit, entry, std::nullopt);
}

QCoro::Task<> StockEntryScreen::confirmDelete(StockEntryModel entry) {
    QPointer<StockEntryScreen> self(this);
    bool confirmed = false;
    auto asked = showDeleteConfirmation(
        this, entry.id, [&confirmed] { confirmed = true; }, trKey("stockReceipts.deleteReceiptTitle"));
    co_await asked;
    if (!self || !confirmed) co_return;
    auto authorized = authorizeAndDelete(entry);
    co_await authorized;
}

QCoro::Task<> StockEntryScreen::authorizeAndDelete(StockEntryModel entry) {
    QPointer<StockEntryScreen> self(this);
    auto cubit = entries_;
    auto password = showAdminPasswordDialog(window());
    const bool granted = co_await password;
    if (!self || !granted) co_return;
    cubit->deleteEntry(entry.id);
    cubit->clearSelection();
}
