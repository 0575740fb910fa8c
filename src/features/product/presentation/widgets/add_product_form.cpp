#include "features/product/presentation/widgets/add_product_form.h"

#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/category/presentation/dialogs/add_category_dialog.h"
#include "features/product/presentation/cubit/add_product_cubit.h"
#include "features/product/presentation/widgets/product_form_utils.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/cubit/unit_cubit.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ProductSummaryPanel::ProductSummaryPanel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* checklist = new QWidget(this);
    auto* checkColumn = new QVBoxLayout(checklist);
    checkColumn->setContentsMargins(0, 0, 0, 0);
    checkColumn->setSpacing(0);
    for (const char* key : {"addProduct.checklistNameLabel", "productForm.skuLabel", "productForm.categoryLabel",
                            "productForm.unitLabel", "productForm.sellingPriceLabel"}) {
        checks.append(new CheckRow(trKey(key), false, checklist));
        checkColumn->addWidget(checks.last());
    }
    column->addWidget(new SideCard(trKey("addProduct.checklistTitle"), checklist, this));
    auto* preview = new QWidget(this);
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(0);
    const QString dash = QStringLiteral("—");
    previews.append(new PreviewRow(trKey("addProduct.previewNameLabel"), dash, false, preview));
    previews.append(new PreviewRow(trKey("productForm.skuLabel"), dash, true, preview));
    previews.append(new PreviewRow(trKey("addProduct.previewStockLabel"), dash, false, preview));
    previews.append(new PreviewRow(trKey("addProduct.previewPriceLabel"), dash, false, preview));
    for (PreviewRow* row : previews) previewColumn->addWidget(row);
    status = new StatusPreviewRow(trKey("productForm.statusLabel"), false, preview);
    previewColumn->addWidget(status);
    column->addWidget(new SideCard(trKey("addProduct.previewTitle"), preview, this));
    column->addStretch();
}

void ProductSummaryPanel::setValues(double sellingPrice, double stock, const QString& name, const QString& sku,
                                    bool hasCategory, bool hasUnit, const QString& statusText, StatusType statusType) {
    const QString dash = QStringLiteral("—");
    checks[0]->setDone(!name.trimmed().isEmpty());
    checks[1]->setDone(!sku.trimmed().isEmpty());
    checks[2]->setDone(hasCategory);
    checks[3]->setDone(hasUnit);
    checks[4]->setDone(sellingPrice > 0);
    previews[0]->setValue(name.trimmed().isEmpty() ? dash : name.trimmed());
    previews[1]->setValue(sku.trimmed().isEmpty() ? dash : sku.trimmed());
    previews[2]->setValue(stock > 0 ? trKey("addProduct.previewStockValue",
                                            {{QStringLiteral("count"), static_cast<qint64>(std::trunc(stock))}})
                                    : dash);
    previews[3]->setValue(sellingPrice > 0 ? CurrencyFormatter::format(sellingPrice) : dash);
    status->setStatus(statusText, statusType);
}

AddProductForm::AddProductForm(std::shared_ptr<AddProductCubit> cubit, QWidget* parent)
    : ProductFormBase(cubit.get(), parent), cubit_(std::move(cubit)) {
    stock_ = createNumberField(trKey("productForm.initialStockLabel"), trKey("productForm.initialStockHelper"), {},
                               this, true);
    connect(stock_, &CustomTextField::textChanged, this, [this] { refresh(); });
    const EffectiveSettingsValues& settings = EffectiveSettings::current();
    if (settings.defaultUnitId) wantedUnit_ = *settings.defaultUnitId;
    if (settings.lowStockThreshold > 0) defaultMinStock_ = numberInputText(settings.lowStockThreshold);
    fields_.minStockField->setText(defaultMinStock_);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    ProductBasicInfoSection::Options basic;
    basic.categoryLabel = trKey("productForm.categoryLabel");
    basic.unitLabel = trKey("productForm.unitLabel");
    basic.skuGenerator = [this] { generateSku(); };
    if (settings.autoSku) {
        fields_.sku->setValidator({});
        fields_.sku->setLabel(trKey("productForm.skuLabel"));
        basic.skuSupportingText = trKey("productForm.skuAutoHint");
    }
    basic.pickersRequired = true;
    basic.categoryEmptyNotice = trKey("productForm.noCategories");
    basic.unitEmptyNotice = trKey("productForm.noUnits");
    auto* inventory = new ProductInventorySection(stock_, fields_.minStockField, this);
    buildEntryColumn(column, basic, inventory, std::nullopt);
    basicInfo()->categoryPicker()->setAddAction(trKey("productForm.addCategory"), [this] { addCategory(); });
    basicInfo()->unitPicker()->setAddAction(trKey("productForm.addUnit"), [this] { addUnit(); });
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addStretch();
    auto* discardButton = new SecondaryButton(
        trKey("productForm.discardButton"), [this] { discard(); }, {}, content);
    discardButton->setMinimumWidth(120);
    discard_ = discardButton;
    save_ = new PrimaryButton(
        trKey("addProduct.saveButton"), [this] { submit(); }, QStringLiteral("save_rounded"), content);
    discardButton->setFixedHeight(save_->sizeHint().height());
    buttons->addWidget(discard_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    column->addStretch();

    summary_ = new ProductSummaryPanel();
    setBody(new ProductFormLayout(content, summary_, false, this));
    setTabChain(stock_, {discard_, save_});

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    onState();
}

QCoro::Task<> AddProductForm::addCategory() {
    QPointer<AddProductForm> self(this);
    auto shown = AddCategoryDialog::show(
        this, std::make_shared<CategoryCubit>(serviceLocator().get<CategoryLocalDatasource>()), std::nullopt);
    const std::optional<QString> name = co_await shown;
    if (!self || !name) co_return;
    auto choosing = chooseAdded(true, *name);
    co_await choosing;
}

QCoro::Task<> AddProductForm::addUnit() {
    QPointer<AddProductForm> self(this);
    auto shown = AddUnitDialog::show(this, std::make_shared<UnitCubit>(serviceLocator().get<UnitLocalDatasource>()),
                                     std::nullopt);
    const std::optional<QString> name = co_await shown;
    if (!self || !name) co_return;
    auto choosing = chooseAdded(false, *name);
    co_await choosing;
}

QCoro::Task<> AddProductForm::chooseAdded(bool category, QString name) {
    QPointer<AddProductForm> self(this);
    auto cubit = cubit_;
    auto reloading = cubit->loadInitialData();
    co_await reloading;
    if (!self) co_return;
    const auto idNamed = [&name](const auto& entries) -> std::optional<qint64> {
        for (const auto& entry : entries)
            if (entry.name == name) return entry.id;
        return std::nullopt;
    };
    const std::optional<qint64> id = category ? idNamed(cubit->state().categories) : idNamed(cubit->state().units);
    if (id) (category ? basicInfo()->categoryPicker() : basicInfo()->unitPicker())->choose(*id);
}

double AddProductForm::stock() const { return parseNumberOrZero(stock_->text()); }

StatusType AddProductForm::previewStatus() const { return previewStockStatus(stock(), fields_.minStock()); }

QString AddProductForm::previewStatusText() const { return stockStatusLabel(previewStatus()); }

void AddProductForm::refresh() {
    ProductFormBase::refresh();
    if (summary_)
        summary_->setValues(fields_.sell(), stock(), fields_.name->text(), fields_.sku->text(), category_.has_value(),
                            unit_.has_value(), previewStatusText(), previewStatus());
}

void AddProductForm::onState() {
    const AddProductState& s = cubit_->state();
    if (wantedUnit_ && !unit_ &&
        std::any_of(s.units.begin(), s.units.end(), [this](const UnitModel& u) { return u.id == *wantedUnit_; })) {
        unit_ = defaultUnit_ = wantedUnit_;
        wantedUnit_.reset();
    }
    if (s.savedProduct && !s.isSaving) {
        AppSnackBar::showSuccess(this,
                                 trKey("addProduct.addedSuccess", {{QStringLiteral("name"), s.savedProduct->name}}));
        closePage(QVariant::fromValue(*s.savedProduct));
        return;
    }
    renderState(s);
}

void AddProductForm::updateSaveEnabled() {
    if (save_) save_->setEnabled(charsLoad_ != CharacteristicsLoad::loading);
}

void AddProductForm::generateSku() { fields_.sku->setText(generatedSku(QDateTime::currentMSecsSinceEpoch())); }

void AddProductForm::submit() {
    if (!acceptsSave({stock_})) return;
    if (const auto message = refusal()) {
        AppSnackBar::showError(this, *message);
        return;
    }
    const CategoryModel* category = categoryById(*category_);
    if (!category) {
        AppSnackBar::showError(this, trKey("productForm.selectCategoryError"));
        return;
    }
    // The required check needs the chosen category's characteristics.
    if (!characteristicsReady()) {
        AppSnackBar::showError(this, AddProductCubit::characteristicsNotLoadedMessage());
        return;
    }
    const UnitModel* unit = unitById(*unit_);
    ProductModel product;
    product.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    product.name = fields_.name->text().trimmed();
    product.sku = fields_.sku->text().trimmed();
    const QString barcode = fields_.barcode->text().trimmed();
    product.barcode = barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode);
    product.categoryId = category->id;
    product.categoryName = category->name;
    product.unitId = *unit_;
    product.unitName = unit ? unit->name : QString();
    product.costPrice = fields_.cost();
    product.sellingPrice = fields_.sell();
    product.minStock = fields_.minStock();
    product.currentStock = stock();
    product.imageUrl = picture_;
    product.note = fields_.note->text().trimmed();
    product.createdAt = ProductModel::nowText();
    product.updatedAt = ProductModel::nowText();
    product.status = previewStatus();
    product.statusLabel = previewStatusText();
    cubit_->addProduct(product);
}

bool AddProductForm::somethingEntered() const {
    for (CustomTextField* field : const_cast<ProductFormFields&>(fields_).all()) {
        const QString text = field->text().trimmed();
        if (field == fields_.minStockField ? text != defaultMinStock_ : !text.isEmpty()) return true;
    }
    return !stock_->text().trimmed().isEmpty() || category_ || unit_ != defaultUnit_ || picture_ ||
           !cubit_->state().characteristicValues.isEmpty();
}

void AddProductForm::discard() { closeAskingFirst(somethingEntered()); }
