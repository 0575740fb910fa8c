#include "features/purchasing/presentation/screens/purchase_orders_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/documents/document_actions.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/list_pages.h"
#include "core/widgets/page_header.h"
#include "features/purchasing/presentation/widgets/purchase_order_documents.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"
#include "features/stock_receipts/presentation/widgets/receipt_product_search.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"

#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace purchasing {

namespace {

QString words(const char* key) { return trKey(QString::fromLatin1(key)); }

const QDate kAnyDay(2000, 1, 1);

void setRow(QTableWidget* table, int row, const QStringList& cells, int firstNumeric) {
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (column >= firstNumeric) item->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

QString units(double value) { return CurrencyFormatter::formatNumber(value, 3); }

QString money(double value) { return AdminProtection::money(value); }

QDateEdit* makeDate(QWidget* parent, const QString& name) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kAnyDay);
    edit->setDate(kAnyDay);
    edit->setMinimumWidth(140);
    return edit;
}

std::optional<QDate> chosenDay(const QDateEdit* edit) {
    if (edit->date() <= kAnyDay) return std::nullopt;
    return edit->date();
}

}  // namespace

PurchaseOrdersScreen::PurchaseOrdersScreen(QWidget* parent)
    : PurchaseOrdersScreen(serviceLocator().get<PurchaseOrderDatasource>(),
                           serviceLocator().get<SupplierLocalDatasource>(),
                           serviceLocator().get<StockEntryDatasource>(), parent) {}

PurchaseOrdersScreen::PurchaseOrdersScreen(std::shared_ptr<PurchaseOrderDatasource> orders,
                                           std::shared_ptr<SupplierLocalDatasource> suppliers,
                                           std::shared_ptr<StockEntryDatasource> receipts, QWidget* parent)
    : QWidget(parent), suppliers_(std::move(suppliers)), receipts_(std::move(receipts)) {
    setObjectName(QStringLiteral("PurchaseOrdersScreen"));
    cubit_ = new PurchaseOrdersCubit(std::move(orders), this);
    build();
    connect(cubit_, &CubitBase::stateChanged, this, [this] { render(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        retranslate();
        render();
    });
    AdminProtection::watch(this, [this] {
        render();
        renderEditor();
    });
    CurrencyFormatter::onChange(this, [this] { render(); });
    retranslate();
    render();
    loadSuppliers();
    cubit_->load({});
}

PurchaseOrdersScreen::~PurchaseOrdersScreen() { cubit_->close(); }

int PurchaseOrdersScreen::page() const { return pages_->currentIndex(); }

void PurchaseOrdersScreen::build() {
    pages_ = makePageStack(this);

    // The list and its filters.
    auto* list = new QWidget(pages_);
    auto* listColumn = makePageColumn(list);
    new_ = new PrimaryButton(
        QString(), [this] { newOrder(); }, QStringLiteral("add"), list);
    listHeader_ = new PageHeader(QString(), QString(), {new_}, nullptr, list);
    listColumn->addWidget(listHeader_);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    supplierFilter_ = new QComboBox(list);
    supplierFilter_->setObjectName(QStringLiteral("PurchaseOrderSupplierFilter"));
    supplierFilter_->setMinimumWidth(200);
    stageFilter_ = new QComboBox(list);
    stageFilter_->setObjectName(QStringLiteral("PurchaseOrderStageFilter"));
    stageFilter_->setMinimumWidth(160);
    fromLabel_ = new AppLabel(QString(), AppTextStyles::body(), list);
    from_ = makeDate(list, QStringLiteral("PurchaseOrderFrom"));
    toLabel_ = new AppLabel(QString(), AppTextStyles::body(), list);
    to_ = makeDate(list, QStringLiteral("PurchaseOrderTo"));
    filters->addWidget(supplierFilter_);
    filters->addWidget(stageFilter_);
    filters->addSpacing(12);
    filters->addWidget(fromLabel_);
    filters->addWidget(from_);
    filters->addWidget(toLabel_);
    filters->addWidget(to_);
    filters->addStretch(1);
    listColumn->addLayout(filters);
    empty_ = new AppLabel(QString(), AppTextStyles::body(), list);
    listColumn->addWidget(empty_);
    orders_ = makeListTable(list, QStringLiteral("PurchaseOrderList"));
    orders_->setColumnCount(7);
    orders_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    listColumn->addWidget(orders_, 1);
    pages_->addWidget(list);
    connect(supplierFilter_, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(stageFilter_, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(from_, &QDateEdit::dateChanged, this, [this] { applyFilter(); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { applyFilter(); });
    // A double click or Enter on a row opens its order.
    connect(orders_, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        const auto& orders = cubit_->state().orders;
        if (index.row() >= 0 && index.row() < orders.size()) openOrder(orders[index.row()].id);
    });

    // One order.
    auto* order = new QWidget(pages_);
    auto* orderColumn = makePageColumn(order);
    back_ = new SecondaryButton(
        QString(),
        [this] {
            cubit_->closeOrder();
            pages_->setCurrentIndex(0);
        },
        QStringLiteral("arrow_back"), order);
    edit_ = new SecondaryButton(
        QString(), [this] { editOrder(); }, QStringLiteral("edit"), order);
    send_ = new SecondaryButton(
        QString(), [this] { markSent(); }, QStringLiteral("send"), order);
    cancelOrder_ = new SecondaryButton(
        QString(), [this] { cancelOrder(); }, QStringLiteral("cancel"), order);
    document_ = new SecondaryButton(
        QString(), [this] { showDocumentMenu(); }, QStringLiteral("print"), order);
    receive_ = new PrimaryButton(
        QString(), [this] { receive(); }, QStringLiteral("inventory"), order);
    orderHeader_ =
        new PageHeader(QString(), QString(), {back_, edit_, send_, cancelOrder_, document_, receive_}, nullptr, order);
    orderTitle_ = orderHeader_->titleLabel();
    orderColumn->addWidget(orderHeader_);
    lines_ = makeListTable(order, QStringLiteral("PurchaseOrderLines"));
    lines_->setColumnCount(7);
    lines_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    orderColumn->addWidget(lines_, 1);
    orderTotals_ = new AppLabel(QString(), AppTextStyles::body(), order);
    orderColumn->addWidget(orderTotals_);
    pages_->addWidget(order);

    // The editor.
    auto* editor = new QWidget(pages_);
    auto* editorColumn = makePageColumn(editor);
    discard_ = SecondaryButton::cancel([this] { pages_->setCurrentIndex(cubit_->state().current ? 1 : 0); }, editor);
    save_ = new PrimaryButton(
        QString(), [this] { saveOrder(); }, QStringLiteral("save"), editor);
    editorHeader_ = new PageHeader(QString(), QString(), {discard_, save_}, nullptr, editor);
    editorColumn->addWidget(editorHeader_);
    auto* supplierRow = new QHBoxLayout;
    supplierLabel_ = new AppLabel(QString(), AppTextStyles::body(), editor);
    editorSupplier_ = new QComboBox(editor);
    editorSupplier_->setObjectName(QStringLiteral("PurchaseOrderEditorSupplier"));
    editorSupplier_->setMinimumWidth(260);
    supplierRow->addWidget(supplierLabel_);
    supplierRow->addWidget(editorSupplier_);
    supplierRow->addStretch(1);
    editorColumn->addLayout(supplierRow);
    search_ = new stock_receipts::ReceiptProductSearch(
        [this](const ProductRef& product, double cost, int quantity) {
            addProduct(product.productId.value_or(QString()), product.productName, product.sku.value_or(QString()),
                       cost, quantity);
        },
        editor);
    editorColumn->addWidget(search_);
    editorLines_ = makeListTable(editor, QStringLiteral("PurchaseOrderEditorLines"));
    editorLines_->setColumnCount(6);
    editorLines_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    editorColumn->addWidget(editorLines_, 1);
    auto* noteRow = new QHBoxLayout;
    noteLabel_ = new AppLabel(QString(), AppTextStyles::body(), editor);
    note_ = new QLineEdit(editor);
    note_->setObjectName(QStringLiteral("PurchaseOrderNote"));
    noteRow->addWidget(noteLabel_);
    noteRow->addWidget(note_, 1);
    editorColumn->addLayout(noteRow);
    editorTotal_ = new AppLabel(QString(), AppTextStyles::title(), editor);
    editorColumn->addWidget(editorTotal_);
    pages_->addWidget(editor);
}

void PurchaseOrdersScreen::retranslate() {
    listHeader_->setTitle(words("purchaseOrders.title"));
    listHeader_->setSubtitle(words("purchaseOrders.subtitle"));
    new_->setLabel(words("purchaseOrders.newOrder"));
    fromLabel_->setText(words("purchaseOrders.from"));
    toLabel_->setText(words("purchaseOrders.to"));
    from_->setSpecialValueText(words("purchaseOrders.anyDay"));
    to_->setSpecialValueText(words("purchaseOrders.anyDay"));
    const QSignalBlocker blocking(stageFilter_);
    const int stage = std::max(0, stageFilter_->currentIndex());
    stageFilter_->clear();
    stageFilter_->addItem(words("purchaseOrders.allStatuses"));
    for (OrderStage s :
         {OrderStage::draft, OrderStage::sent, OrderStage::partlyReceived, OrderStage::received, OrderStage::cancelled})
        stageFilter_->addItem(trKey(stageKey(s)), static_cast<int>(s));
    stageFilter_->setCurrentIndex(stage);
    {
        const QSignalBlocker suppliers(supplierFilter_);
        const QString chosen = supplierFilter_->currentData().toString();
        supplierFilter_->clear();
        supplierFilter_->addItem(words("purchaseOrders.allSuppliers"), QString());
        for (const auto& [id, name] : supplierList_) supplierFilter_->addItem(name, id);
        supplierFilter_->setCurrentIndex(std::max(0, supplierFilter_->findData(chosen)));
    }
    orders_->setHorizontalHeaderLabels(
        {words("purchaseOrders.columns.number"), words("purchaseOrders.columns.supplier"),
         words("purchaseOrders.columns.created"), words("purchaseOrders.columns.status"),
         words("purchaseOrders.columns.lines"), words("purchaseOrders.columns.expectedTotal"),
         words("purchaseOrders.columns.open")});
    back_->setLabel(words("purchaseOrders.back"));
    edit_->setLabel(words("purchaseOrders.edit"));
    send_->setLabel(words("purchaseOrders.markSent"));
    cancelOrder_->setLabel(words("purchaseOrders.cancelOrder"));
    document_->setLabel(words("purchaseOrders.document"));
    receive_->setLabel(words("purchaseOrders.receive"));
    lines_->setHorizontalHeaderLabels({words("purchaseOrders.columns.product"), words("purchaseOrders.columns.sku"),
                                       words("purchaseOrders.columns.ordered"),
                                       words("purchaseOrders.columns.expectedCost"),
                                       words("purchaseOrders.columns.expectedValue"),
                                       words("purchaseOrders.columns.received"), words("purchaseOrders.columns.open")});
    save_->setLabel(words("purchaseOrders.save"));
    supplierLabel_->setText(words("purchaseOrders.supplier"));
    noteLabel_->setText(words("purchaseOrders.note"));
    editorLines_->setHorizontalHeaderLabels(
        {words("purchaseOrders.columns.product"), words("purchaseOrders.columns.sku"),
         words("purchaseOrders.columns.ordered"), words("purchaseOrders.columns.expectedCost"),
         words("purchaseOrders.columns.expectedValue"), QString()});
    renderEditor();
}

QCoro::Task<> PurchaseOrdersScreen::loadSuppliers() {
    QPointer<PurchaseOrdersScreen> self(this);
    auto reading = suppliers_->getSuppliers();
    const auto result = co_await reading;
    if (!self || result.isFailure()) co_return;
    supplierList_.clear();
    for (const SupplierModel& supplier : result.data()) supplierList_.append({supplier.id, supplier.companyName});
    std::sort(supplierList_.begin(), supplierList_.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
    });
    retranslate();
}

void PurchaseOrdersScreen::applyFilter() {
    OrderFilter filter;
    filter.supplierId = supplierFilter_->currentData().toString();
    if (stageFilter_->currentIndex() > 0) filter.stage = static_cast<OrderStage>(stageFilter_->currentData().toInt());
    filter.from = chosenDay(from_);
    filter.to = chosenDay(to_);
    cubit_->load(filter);
}

void PurchaseOrdersScreen::render() {
    renderList();
    renderOrder();
    const PurchaseOrdersState& state = cubit_->state();
    if (state.failures != toldFailures_) {
        toldFailures_ = state.failures;
        AppSnackBar::showError(this, state.error);
    }
}

void PurchaseOrdersScreen::renderList() {
    const PurchaseOrdersState& state = cubit_->state();
    orders_->setRowCount(static_cast<int>(state.orders.size()));
    for (int row = 0; row < state.orders.size(); ++row) {
        const PurchaseOrder& order = state.orders[row];
        setRow(orders_, row,
               {order.number, order.supplierName, DateTimeFormat::date(order.createdAt.date()),
                trKey(stageKey(order.stage())), QString::number(order.lines.size()), money(order.expectedTotal()),
                units(order.openUnits())},
               4);
    }
    empty_->setVisible(state.status != OrdersStatus::loading && state.orders.isEmpty());
    empty_->setText(state.status == OrdersStatus::failure ? state.error : words("purchaseOrders.none"));
}

void PurchaseOrdersScreen::renderOrder() {
    const std::optional<PurchaseOrder>& current = cubit_->state().current;
    if (!current) return;
    const PurchaseOrder& order = *current;
    const OrderStage stage = order.stage();
    orderHeader_->setTitle(
        trKey(QStringLiteral("purchaseOrders.orderTitle"), {{QStringLiteral("number"), order.number}}));
    QString subtitle = order.supplierName + QStringLiteral(" · ") + trKey(stageKey(stage)) + QStringLiteral(" · ") +
                       DateTimeFormat::date(order.createdAt.date());
    if (order.sentAt)
        subtitle +=
            QStringLiteral(" · ") + trKey(QStringLiteral("purchaseOrders.sentOn"),
                                          {{QStringLiteral("date"), DateTimeFormat::date(order.sentAt->date())}});
    orderHeader_->setSubtitle(subtitle);
    edit_->setVisible(stage == OrderStage::draft);
    send_->setVisible(stage == OrderStage::draft);
    receive_->setVisible(stage == OrderStage::sent || stage == OrderStage::partlyReceived);
    cancelOrder_->setVisible(stage != OrderStage::cancelled && stage != OrderStage::received);
    lines_->setRowCount(static_cast<int>(order.lines.size()));
    for (int row = 0; row < order.lines.size(); ++row) {
        const PurchaseOrderLine& line = order.lines[row];
        setRow(lines_, row,
               {line.productName, line.sku, units(static_cast<double>(line.quantity)), money(line.expectedCost),
                money(line.expectedValue()), units(line.received), units(line.open())},
               2);
    }
    orderTotals_->setText(trKey(QStringLiteral("purchaseOrders.totals"),
                                {{QStringLiteral("total"), money(order.expectedTotal())},
                                 {QStringLiteral("open"), units(order.openUnits())},
                                 {QStringLiteral("receipts"), QString::number(order.receipts)}}));
    if (!order.note.isEmpty()) orderTotals_->setText(orderTotals_->text() + QStringLiteral("\n") + order.note);
}

void PurchaseOrdersScreen::renderEditor() {
    rendering_ = true;
    const bool costs = AdminProtection::revealed();
    editorLines_->setRowCount(0);
    editorLines_->setRowCount(static_cast<int>(draftLines_.size()));
    for (int row = 0; row < draftLines_.size(); ++row) {
        const EditorLine& line = draftLines_[row];
        setRow(editorLines_, row, {line.name, line.sku, QString(), costs ? QString() : money(line.cost), QString()}, 2);
        auto* quantity = new QSpinBox(editorLines_);
        quantity->setObjectName(QStringLiteral("PurchaseOrderQuantity"));
        quantity->setRange(1, 1000000);
        quantity->setValue(static_cast<int>(line.quantity));
        connect(quantity, &QSpinBox::valueChanged, this, [this, row](int value) {
            if (rendering_ || row >= draftLines_.size()) return;
            draftLines_[row].quantity = value;
            refreshEditorValues();
        });
        editorLines_->setCellWidget(row, 2, quantity);
        // Costs are the administrator's to see and change; otherwise the latest receipt's stands.
        if (costs) {
            auto* cost = new QDoubleSpinBox(editorLines_);
            cost->setObjectName(QStringLiteral("PurchaseOrderCost"));
            cost->setRange(0, 1e9);
            cost->setDecimals(2);
            cost->setValue(line.cost);
            connect(cost, &QDoubleSpinBox::valueChanged, this, [this, row](double value) {
                if (rendering_ || row >= draftLines_.size()) return;
                draftLines_[row].cost = value;
                refreshEditorValues();
            });
            editorLines_->setCellWidget(row, 3, cost);
        }
        auto* remove = new QToolButton(editorLines_);
        remove->setObjectName(QStringLiteral("PurchaseOrderRemoveLine"));
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(words("purchaseOrders.removeLine"));
        connect(remove, &QToolButton::clicked, this, [this, row] {
            if (row >= draftLines_.size()) return;
            draftLines_.removeAt(row);
            // Not while the button's own click is being delivered.
            QMetaObject::invokeMethod(
                this, [this] { renderEditor(); }, Qt::QueuedConnection);
        });
        editorLines_->setCellWidget(row, 5, remove);
    }
    editorHeader_->setTitle(editing_.isEmpty() ? words("purchaseOrders.newTitle") : words("purchaseOrders.editTitle"));
    rendering_ = false;
    refreshEditorValues();
}

void PurchaseOrdersScreen::refreshEditorValues() {
    double total = 0;
    for (int row = 0; row < draftLines_.size(); ++row) {
        const double value = static_cast<double>(draftLines_[row].quantity) * draftLines_[row].cost;
        total += value;
        if (QTableWidgetItem* item = editorLines_->item(row, 4)) item->setText(money(value));
    }
    editorTotal_->setText(
        trKey(QStringLiteral("purchaseOrders.expectedTotal"), {{QStringLiteral("total"), money(total)}}));
}

void PurchaseOrdersScreen::openOrder(const QString& id) {
    pages_->setCurrentIndex(1);
    cubit_->open(id);
}

void PurchaseOrdersScreen::newOrder() {
    editing_.clear();
    draftLines_.clear();
    note_->clear();
    const QString supplier = supplierFilter_->currentData().toString();
    editorSupplier_->clear();
    editorSupplier_->addItem(words("purchaseOrders.chooseSupplier"), QString());
    for (const auto& [id, name] : supplierList_) editorSupplier_->addItem(name, id);
    editorSupplier_->setCurrentIndex(std::max(0, editorSupplier_->findData(supplier)));
    renderEditor();
    pages_->setCurrentIndex(2);
}

void PurchaseOrdersScreen::editOrder() {
    const std::optional<PurchaseOrder>& current = cubit_->state().current;
    if (!current || current->status != OrderStatus::draft) return;
    newOrder();
    editing_ = current->id;
    editorSupplier_->setCurrentIndex(std::max(0, editorSupplier_->findData(current->supplierId)));
    note_->setText(current->note);
    for (const PurchaseOrderLine& line : current->lines)
        draftLines_.append({line.productId, line.productName, line.sku, line.quantity, line.expectedCost});
    renderEditor();
}

QCoro::Task<> PurchaseOrdersScreen::addProduct(QString productId, QString name, QString sku, double cost,
                                               int quantity) {
    QPointer<PurchaseOrdersScreen> self(this);
    if (productId.isEmpty()) co_return;
    for (EditorLine& line : draftLines_)
        if (line.productId == productId) {
            line.quantity += quantity;
            renderEditor();
            co_return;
        }
    // The cost its latest receipt paid, else the product's cost price.
    auto reading = cubit_->datasource()->lastCosts({productId});
    const auto costs = co_await reading;
    if (!self) co_return;
    if (costs.isSuccess() && costs.data().contains(productId)) cost = costs.data().value(productId);
    for (EditorLine& line : draftLines_)
        if (line.productId == productId) {
            line.quantity += quantity;
            renderEditor();
            co_return;
        }
    draftLines_.append({productId, name, sku, quantity, cost});
    renderEditor();
}

QCoro::Task<bool> PurchaseOrdersScreen::saveOrder() {
    QPointer<PurchaseOrdersScreen> self(this);
    OrderInput input;
    input.supplierId = editorSupplier_->currentData().toString();
    input.note = note_->text();
    for (const EditorLine& line : draftLines_) input.lines.append({line.productId, line.quantity, line.cost});
    if (input.supplierId.isEmpty()) {
        AppSnackBar::showError(this, words("purchaseOrders.errors.noSupplier"));
        co_return false;
    }
    if (input.lines.isEmpty()) {
        AppSnackBar::showError(this, words("purchaseOrders.errors.noLines"));
        co_return false;
    }
    QString id = editing_;
    if (id.isEmpty()) {
        auto creating = cubit_->createDrafts({input});
        const auto ids = co_await creating;
        if (!self || !ids || ids->isEmpty()) co_return false;
        id = ids->first();
    } else {
        auto updating = cubit_->updateDraft(id, input);
        const bool done = co_await updating;
        if (!self || !done) co_return false;
    }
    AppSnackBar::showSuccess(this, words("purchaseOrders.saved"));
    openOrder(id);
    co_return true;
}

QCoro::Task<bool> PurchaseOrdersScreen::markSent() {
    QPointer<PurchaseOrdersScreen> self(this);
    if (!cubit_->state().current) co_return false;
    auto sending = cubit_->markSent(cubit_->state().current->id);
    const bool done = co_await sending;
    if (self && done) AppSnackBar::showSuccess(this, words("purchaseOrders.markedSent"));
    co_return self&& done;
}

QCoro::Task<bool> PurchaseOrdersScreen::cancelOrder() {
    QPointer<PurchaseOrdersScreen> self(this);
    if (!cubit_->state().current) co_return false;
    const QString id = cubit_->state().current->id;
    auto* dialog = new AppConfirmDialog({.title = words("purchaseOrders.cancelTitle"),
                                         .message = words("purchaseOrders.cancelMessage"),
                                         .onConfirm = {},
                                         .icon = QStringLiteral("cancel"),
                                         .iconColor = QColor(0xB3, 0x26, 0x1E),
                                         .iconBackgroundColor = QColor(0xF9, 0xDE, 0xDC),
                                         .confirmLabel = words("purchaseOrders.cancelOrder"),
                                         .followsTheme = true},
                                        this);
    auto answered = awaitDialog(dialog);
    const int code = co_await answered;
    dialog->deleteLater();
    if (!self || code != QDialog::Accepted) co_return false;
    auto cancelling = cubit_->cancel(id);
    co_return co_await cancelling;
}

QCoro::Task<bool> PurchaseOrdersScreen::receive() {
    QPointer<PurchaseOrdersScreen> self(this);
    if (!cubit_->state().current) co_return false;
    const PurchaseOrder order = *cubit_->state().current;
    StockEntryModel entry;
    entry.supplier = SupplierRef{order.supplierId, order.supplierName};
    entry.receiptDate = QDateTime::currentDateTime();
    entry.purchaseOrderId = order.id;
    for (const PurchaseOrderLine& line : order.lines) {
        if (line.open() <= 0) continue;
        StockEntryLineModel received;
        received.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        received.product = ProductRef{line.productId, line.productName, line.sku};
        received.quantity = static_cast<qint64>(std::ceil(line.open()));
        received.costPrice = line.expectedCost;
        entry.lines.append(received);
    }
    if (entry.lines.isEmpty()) co_return false;
    auto form = NewStockEntryScreen::open(std::make_shared<StockEntryCubit>(receipts_), StockEntryMode::create, entry,
                                          std::nullopt);
    const auto saved = co_await form;
    if (!self || !saved) co_return false;
    auto reloading = cubit_->reload();
    co_await reloading;
    co_return true;
}

void PurchaseOrdersScreen::showDocumentMenu() {
    auto* menu = new QMenu(document_);
    menu->setObjectName(QStringLiteral("PurchaseOrderDocumentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<const char*, int> choices[] = {
        {"documents.print", 0}, {"documents.savePdf", 1}, {"documents.asExcel", 2}};
    for (const auto& [key, choice] : choices)
        connect(menu->addAction(words(key)), &QAction::triggered, this,
                [this, choice = choice] { deliverOrder(choice); });
    Documents::popUnder(menu, document_);
}

QCoro::Task<bool> PurchaseOrdersScreen::deliverOrder(int choice) {
    QPointer<PurchaseOrdersScreen> self(this);
    if (!cubit_->state().current) co_return false;
    const PurchaseOrder order = *cubit_->state().current;
    // Its costs are shown to the administrator only, as the reports' are.
    auto asked = showAdminPasswordDialog(this);
    const bool authorized = co_await asked;
    if (!self || !authorized) co_return false;
    const QString base = PurchaseOrderDocuments::fileName(order);
    if (choice == 2) {
        auto exporting = Documents::exportTable(this, PurchaseOrderDocuments::table(order), base,
                                                Documents::TableFormat::excel, QStringLiteral("Purchase order"));
        co_return co_await exporting;
    }
    auto delivering = Documents::deliver(this, PurchaseOrderDocuments::report(order), base,
                                         choice == 1 ? Documents::PaperChoice::pdf : Documents::PaperChoice::print,
                                         QStringLiteral("Purchase order"));
    co_return co_await delivering;
}

}  // namespace purchasing
