#include "features/stock_receipts/presentation/screens/new_stock_entry_screen.h"

#include "core/dialogs/app_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/stock_receipts/presentation/widgets/entry_line_row.h"
#include "features/stock_receipts/presentation/widgets/receipt_panel.h"
#include "features/stock_receipts/presentation/widgets/receipt_product_search.h"
#include "features/stock_receipts/presentation/widgets/supplier_dropdown.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The shared card in the theme of the widget it is painted for.
AppDecorations::CardOptions cardOptions(const QWidget* context) {
    AppDecorations::CardOptions options;
    options.context = context;
    return options;
}

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

AppLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new AppLabel(text, AppTextStyles::bodySmall().withWeight(600), parent);
    label->setColor(&AppThemeColors::onSurfaceVariant);
    return label;
}

// Picks one day.
class DatePickerDialog : public AppDialog {
public:
    DatePickerDialog(QDate first, QDate last, QDate initial, QWidget* parent) : AppDialog(parent) {
        setMaxCardWidth(380);
        auto* column = new QVBoxLayout(card());
        column->setContentsMargins(16, 16, 16, 16);
        calendar_ = new QCalendarWidget(card());
        calendar_->setDateRange(first, last);
        calendar_->setSelectedDate(initial);
        calendar_->setGridVisible(false);
        column->addWidget(calendar_);
        column->addLayout(okCancelRow());
        connect(calendar_, &QCalendarWidget::activated, this, [this] { accept(); });
    }
    QDate date() const { return calendar_->selectedDate(); }

private:
    QCalendarWidget* calendar_;
};

// A box that runs an action when clicked.
class ClickBox : public DecoratedBox {
public:
    ClickBox(std::function<void()> onClick, QWidget* parent)
        : DecoratedBox(&stock_receipts::panelDecoration, parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
        DecoratedBox::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

std::optional<QString> NewStockEntryScreen::checkBeforeSave(const std::optional<SupplierRef>& supplier,
                                                            const QList<StockEntryLineModel>& lines) {
    if (lines.isEmpty()) return QStringLiteral("stockReceipts.form.addAtLeastOneLine");
    if (!supplier || !supplier->id || supplier->id->isEmpty())
        return QStringLiteral("stockReceipts.form.supplierRequired");
    for (const StockEntryLineModel& line : lines)
        if (!line.product.productId || line.product.productId->isEmpty())
            return QStringLiteral("stockReceipts.form.productRequired");
    for (const StockEntryLineModel& line : lines)
        if (line.quantity <= 0) return QStringLiteral("stockReceipts.form.quantityRequired");
    return std::nullopt;
}

NewStockEntryScreen::NewStockEntryScreen(std::shared_ptr<StockEntryCubit> cubit, StockEntryMode mode,
                                         std::optional<StockEntryModel> entry, std::optional<ProductRef> restockProduct,
                                         QWidget* parent)
    : QWidget(parent),
      cubit_(std::move(cubit)),
      suppliers_(SuppliersCubit::create()),
      mode_(mode),
      entry_(std::move(entry)) {
    setAutoFillBackground(true);
    receiptDate_ = QDateTime::currentDateTime();
    if (mode_ == StockEntryMode::edit && entry_) {
        receiptId_ = entry_->id;
        receiptDate_ = entry_->receiptDate;
        lines_ = entry_->lines;
        if (entry_->supplier.id)
            supplier_ = SupplierRef{entry_->supplier.id, entry_->supplier.companyName.value_or(QString())};
    } else if (mode_ == StockEntryMode::create && entry_) {
        // Filled in advance (a purchase order's open lines): every part stays editable.
        lines_ = entry_->lines;
        if (entry_->supplier.id)
            supplier_ = SupplierRef{entry_->supplier.id, entry_->supplier.companyName.value_or(QString())};
    } else if (mode_ == StockEntryMode::restock && restockProduct) {
        StockEntryLineModel line;
        line.id = newUuid();
        line.product = *restockProduct;
        line.quantity = 1;
        line.costPrice = 0;  // until the product's current cost has loaded
        lines_ << line;
    }

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(0);

    // header
    auto* header = new QHBoxLayout;
    title_ = new AppLabel(trKey(mode_ == StockEntryMode::edit       ? "stockReceipts.form.editTitle"
                                : entry_ && entry_->purchaseOrderId ? "stockReceipts.form.receiveOrderTitle"
                                                                    : "stockReceipts.form.newTitle"),
                          AppTextStyles::largeTitle().withSize(32), content);
    header->addWidget(title_, 1);
    auto* badge = new DecoratedBox(
        [](const DecoratedBox& self) {
            return AppDecorations::tagPill(withOpacity(ThemeContext::colors(&self).primary, 0.08));
        },
        content);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(12, 6, 12, 6);
    badgeRow->setSpacing(6);
    auto* badgeLabel = new AppLabel(trKey("stockReceipts.form.receiptIdLabel"), AppTextStyles::bodySmall(), badge);
    badgeLabel->setColor(&AppThemeColors::onSurfaceMuted);
    badgeRow->addWidget(badgeLabel);
    badgeId_ = new AppLabel(receiptId_, AppTextStyles::mono(), badge);
    badgeId_->setColor(&AppThemeColors::primary);
    badgeId_->setToolTipMode(AppLabel::ToolTipMode::always);
    badgeRow->addWidget(badgeId_);
    badge_ = badge;
    badge_->setVisible(!receiptId_.isEmpty());
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(24);

    // supplier and date
    auto* info = new QHBoxLayout;
    info->setSpacing(16);
    auto* supplierColumn = new QVBoxLayout;
    supplierColumn->setSpacing(6);
    supplierColumn->addWidget(fieldLabel(trKey("stockReceipts.form.supplierLabel"), content));
    supplierPicker_ = new SupplierDropdown(
        suppliers_, supplier_, false, [this](const std::optional<SupplierRef>& ref) { setSupplier(ref); }, content);
    supplierColumn->addWidget(supplierPicker_);
    info->addLayout(supplierColumn, 1);
    auto* dateColumn = new QVBoxLayout;
    dateColumn->setSpacing(6);
    dateColumn->addWidget(fieldLabel(trKey("stockReceipts.form.receiptDateLabel"), content));
    auto* dateBox = new ClickBox([this] { pickDate(); }, content);
    dateBox->setFixedHeight(46);
    auto* dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(12, 0, 12, 0);
    dateText_ = new AppLabel(QString(), AppTextStyles::body(), dateBox);
    dateRow->addWidget(dateText_, 1);
    dateRow->addWidget(
        new MaterialIconView(QStringLiteral("calendar_today"), 18, &AppThemeColors::onSurfaceMuted, dateBox));
    dateColumn->addWidget(dateBox);
    info->addLayout(dateColumn, 1);
    info->setAlignment(supplierColumn, Qt::AlignBottom);
    column->addLayout(info);
    column->addSpacing(24);

    // the search: a product picked or scanned here is added to the lines
    search_ = new stock_receipts::ReceiptProductSearch(
        [this](const ProductRef& product, double cost, int quantity) { addProduct(product, cost, quantity); }, content);
    column->addWidget(search_);
    column->addSpacing(12);

    // lines
    auto* card =
        new DecoratedBox([](const DecoratedBox& self) { return AppDecorations::card(cardOptions(&self)); }, content);
    card->setMinimumWidth(650);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    auto* head = new QWidget(card);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 10, 16, 10);
    headRow->setSpacing(12);
    auto headLabel = [head](const char* key, Qt::Alignment align) {
        auto* label = new AppLabel(trKey(key), AppTextStyles::caption(), head);
        label->setColor(&AppThemeColors::onSurfaceMuted);
        label->setAlignment(align);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    auto* indexHead = headLabel("stockReceipts.form.colIndex", Qt::AlignLeading);
    indexHead->setFixedWidth(20);
    headRow->addWidget(indexHead);
    headRow->addWidget(headLabel("stockReceipts.form.colProductNameSku", Qt::AlignLeading), 4);
    headRow->addWidget(headLabel("stockReceipts.form.colQty", Qt::AlignHCenter), 2);
    headRow->addWidget(headLabel("stockReceipts.form.colCostPrice", Qt::AlignHCenter), 2);
    headRow->addWidget(headLabel("stockReceipts.form.colTotal", Qt::AlignTrailing), 2);
    headRow->addSpacing(28);
    cardColumn->addWidget(head);
    cardColumn->addWidget(stock_receipts::panelDivider(card));
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(0);
    cardColumn->addLayout(rowsLayout_);
    for (const StockEntryLineModel& line : lines_) {
        EntryLineRow* row = makeRow(line);
        if (!rows_.isEmpty()) rowsLayout_->addWidget(stock_receipts::panelDivider(card));
        rowsLayout_->addWidget(row);
        rows_ << row;
    }
    cardColumn->addWidget(stock_receipts::panelDivider(card));
    auto* addRow = new ClickBox([this] { addEmptyLine(); }, card);
    addRow->setDecoration(BoxDecoration{});
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(16, 12, 16, 12);
    addLayout->addWidget(new MaterialIconView(QStringLiteral("add"), 18, &AppThemeColors::primary, addRow));
    auto* addText =
        new AppLabel(trKey("stockReceipts.form.addProductPrompt"), AppTextStyles::body().withWeight(600), addRow);
    addText->setColor(&AppThemeColors::primary);
    addLayout->addWidget(addText, 1);
    cardColumn->addWidget(addRow);
    column->addWidget(card);
    column->addSpacing(16);

    // notes
    column->addWidget(fieldLabel(trKey("stockReceipts.form.notesOptionalLabel"), content));
    column->addSpacing(6);
    notes_ = new AppInputField(
        [this] { return AppDecorations::inputField(this, trKey("stockReceipts.form.notesHint")); }, 3, content);
    if (entry_ && entry_->note) notes_->setText(*entry_->note);
    column->addWidget(notes_);
    column->addStretch(1);
    scroll->setWidget(content);
    makeScrollAreaTransparent(scroll);
    root->addWidget(scroll, 1);

    // footer
    auto* footer = new DecoratedBox(
        [](const DecoratedBox& self) {
            BoxDecoration d;
            const auto& c = ThemeContext::colors(&self);
            d.fill = c.surface;
            d.border = c.outlineVariant;
            return d;
        },
        this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 12, 24, 12);
    footerRow->setSpacing(12);
    auto figure = [footer](const char* key, AppLabel*& value, const AppTextStyle& style) {
        auto* box = new QWidget(footer);
        auto* figureRow = new QHBoxLayout(box);
        figureRow->setContentsMargins(0, 0, 0, 0);
        figureRow->setSpacing(8);
        auto* label = new AppLabel(trKey(key), AppTextStyles::bodySmall(), box);
        label->setColor(&AppThemeColors::onSurfaceMuted);
        figureRow->addWidget(label);
        value = new AppLabel(QString(), style, box);
        figureRow->addWidget(value);
        return box;
    };
    footerRow->addWidget(figure("stockReceipts.form.itemsChipLabel", itemsValue_, AppTextStyles::title()));
    footerRow->addSpacing(16);
    footerRow->addWidget(
        figure("stockReceipts.form.subtotalChipLabel", subtotalValue_, AppTextStyles::mono().withSize(16)));
    footerRow->addStretch(1);
    cancel_ = SecondaryButton::cancel([this] { cancel(); }, footer);
    footerRow->addWidget(cancel_);
    save_ = new PrimaryButton(
        trKey("stockReceipts.form.saveAndUpdateStock"), [this] { save(); }, QStringLiteral("save"), footer);
    footerRow->addWidget(save_);
    root->addWidget(footer);

    setReceiptDate(receiptDate_);
    // A stored line's cost is known, an explicit 0 included; only new lines start blank.
    if (mode_ == StockEntryMode::edit || (mode_ == StockEntryMode::create && entry_))
        for (int i = 0; i < rows_.size(); ++i) rows_[i]->setCost(lines_[i].costPrice);
    // A restock line starts with the product's current cost, once the row has loaded it.
    if (mode_ == StockEntryMode::restock && !rows_.isEmpty()) rows_.first()->fillCostFromCatalogue();
    refreshTotals();
    if (mode_ != StockEntryMode::edit) generateId();
}

NewStockEntryScreen::~NewStockEntryScreen() { suppliers_->close(); }

QCoro::Task<std::optional<StockEntryModel>> NewStockEntryScreen::open(std::shared_ptr<StockEntryCubit> cubit,
                                                                      StockEntryMode mode,
                                                                      std::optional<StockEntryModel> entry,
                                                                      std::optional<ProductRef> restockProduct) {
    auto* page = new NewStockEntryScreen(std::move(cubit), mode, std::move(entry), std::move(restockProduct));
    auto saved = std::make_shared<std::optional<StockEntryModel>>();
    QObject::connect(page, &NewStockEntryScreen::finished, page, [page, saved](bool ok) {
        if (ok) *saved = page->saved_;
    });
    auto pushed = rootNavigatorKey().push(page);
    co_await pushed;
    co_return *saved;
}

QCoro::Task<> NewStockEntryScreen::generateId() {
    QPointer<NewStockEntryScreen> self(this);
    auto pending = cubit_->generateReceiptId();
    const QString id = co_await pending;
    if (!self) co_return;
    receiptId_ = id;
    badgeId_->setText(id);
    badge_->setVisible(true);
}

QCoro::Task<> NewStockEntryScreen::pickDate() {
    QPointer<NewStockEntryScreen> self(this);
    const QDate last = QDateTime::currentDateTime().addSecs(31536000).date();
    auto* dialog = new DatePickerDialog(QDate(2020, 1, 1), last, receiptDate_.date(), window());
    auto picked = std::make_shared<std::optional<QDate>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, picked] { *picked = dialog->date(); });
    auto done = awaitDialog(dialog);
    co_await done;
    if (!self || !*picked) co_return;
    setReceiptDate(QDateTime(**picked, QTime(0, 0)));
}

void NewStockEntryScreen::setReceiptDate(const QDateTime& date) {
    receiptDate_ = date;
    dateText_->setText(DateTimeFormat::date(date.date()));
}

void NewStockEntryScreen::setSupplier(std::optional<SupplierRef> supplier) {
    supplier_ = std::move(supplier);
    supplierPicker_->setSelected(supplier_);
}

int NewStockEntryScreen::indexOf(const QString& lineId) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].id == lineId) return i;
    return -1;
}

EntryLineRow* NewStockEntryScreen::makeRow(const StockEntryLineModel& line) {
    const QString id = line.id;
    // bound to the line's id, so a removal above leaves every other row with its own line
    auto* row = new EntryLineRow(
        indexOf(id) < 0 ? int(lines_.size()) : indexOf(id), line,
        [this, id](const StockEntryLineModel& changed) {
            const int index = indexOf(id);
            if (index < 0) return;
            lines_[index] = changed;
            refreshTotals();
        },
        [this, id] { removeLine(indexOf(id)); });
    return row;
}

void NewStockEntryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusSearch();
}

void NewStockEntryScreen::focusSearch() { search_->search()->setFocus(Qt::OtherFocusReason); }

void NewStockEntryScreen::addProduct(const ProductRef& product, double cost, qint64 quantity) {
    for (int i = 0; i < lines_.size(); ++i) {
        if (lines_[i].product.productId != product.productId) continue;
        rows_[i]->addUnits(quantity);
        focusSearch();
        return;
    }
    const bool blankLast = !lines_.isEmpty() && lines_.last().product.productId.value_or(QString()).isEmpty();
    if (!blankLast) addEmptyLine();
    EntryLineRow* row = rows_.last();
    row->setProduct(product);
    row->quantityField()->setText(QString::number(quantity));
    row->setCostFromProduct(cost);
    focusSearch();
}

void NewStockEntryScreen::addEmptyLine() {
    StockEntryLineModel line;
    line.id = newUuid();
    line.product = ProductRef{QString(), QString(), std::nullopt};
    line.quantity = 1;
    line.costPrice = 0;
    lines_ << line;
    EntryLineRow* row = makeRow(line);
    if (!rows_.isEmpty())
        rowsLayout_->addWidget(stock_receipts::panelDivider(row->parentWidget() ? row->parentWidget() : this));
    rowsLayout_->addWidget(row);
    rows_ << row;
    refreshTotals();
}

void NewStockEntryScreen::removeLine(int index) {
    if (index < 0 || index >= lines_.size()) return;
    lines_.removeAt(index);
    EntryLineRow* row = rows_.takeAt(index);
    // the divider above the row (or below the first one) goes with it
    const int at = rowsLayout_->indexOf(row);
    const int dividerAt = at > 0 ? at - 1 : (rowsLayout_->count() > 1 ? at + 1 : -1);
    if (dividerAt >= 0) {
        if (QLayoutItem* item = rowsLayout_->itemAt(dividerAt); item && item->widget() && item->widget() != row)
            item->widget()->deleteLater();
    }
    row->hide();
    row->deleteLater();
    for (int i = 0; i < rows_.size(); ++i) rows_[i]->setPosition(i);
    refreshTotals();
}

qint64 NewStockEntryScreen::totalItems() const {
    qint64 total = 0;
    for (const StockEntryLineModel& line : lines_) total += line.quantity;
    return total;
}

double NewStockEntryScreen::subtotal() const {
    double total = 0;
    for (const StockEntryLineModel& line : lines_) total += double(line.quantity) * line.costPrice;
    return total;
}

void NewStockEntryScreen::refreshTotals() {
    itemsValue_->setText(QString::number(totalItems()));
    subtotalValue_->setText(CurrencyFormatter::format(subtotal()));
}

void NewStockEntryScreen::setSaving(bool saving) {
    saving_ = saving;
    save_->setLoading(saving);
    save_->setLabel(trKey(saving ? "stockReceipts.form.saving" : "stockReceipts.form.saveAndUpdateStock"));
    cancel_->setEnabled(!saving);
}

void NewStockEntryScreen::cancel() {
    if (saving_) return;
    Q_EMIT finished(false);
    rootNavigatorKey().pop();
}

QCoro::Task<> NewStockEntryScreen::save() {
    if (saving_) co_return;
    bool linesReadable = true;
    for (EntryLineRow* row : rows_) linesReadable = row->validate() && linesReadable;
    std::optional<QString> problem = checkBeforeSave(supplier_, lines_);
    // A quantity that does not read counts 0: its own mark says why.
    if (!linesReadable && problem == QStringLiteral("stockReceipts.form.quantityRequired")) problem.reset();
    if (problem) {
        AppSnackBar::showError(this, trKey(*problem));
        co_return;
    }
    if (!linesReadable) {
        AppSnackBar::showError(this, trKey("stockReceipts.form.lineInputErrors"));
        co_return;
    }
    QPointer<NewStockEntryScreen> self(this);
    auto cubit = cubit_;
    const QDateTime now = QDateTime::currentDateTime();
    StockEntryModel receipt;
    receipt.id = receiptId_;
    receipt.supplier = SupplierRef{supplier_->id, supplier_->companyName};
    receipt.receiptDate = receiptDate_;
    receipt.lines = lines_;
    const QString note = notes_->text().trimmed();
    if (!note.isEmpty()) receipt.note = note;
    receipt.status = StockEntryStatus::verified;
    receipt.createdAt = entry_ && entry_->createdAt ? *entry_->createdAt : now;
    receipt.updatedAt = now;
    if (mode_ == StockEntryMode::create && entry_) receipt.purchaseOrderId = entry_->purchaseOrderId;
    setSaving(true);
    if (mode_ == StockEntryMode::edit) {
        auto pending = cubit->updateEntry(receipt);
        co_await pending;
    } else {
        auto pending = cubit->addEntry(receipt);
        co_await pending;
    }
    if (!self) co_return;
    setSaving(false);
    if (cubit->state().actionStatus == StockEntryActionStatus::success) {
        saved_ = receipt;
        Q_EMIT finished(true);
        rootNavigatorKey().pop(QVariant(true));
        co_return;
    }
    // an edit's failure is told by the receipts page, which shares the holder
    if (mode_ != StockEntryMode::edit && cubit->state().actionStatus == StockEntryActionStatus::failure) {
        AppSnackBar::showError(this, cubit->state().actionError.value_or(trKey("stockReceipts.actionError")));
        cubit->resetActionStatus();
    }
}
