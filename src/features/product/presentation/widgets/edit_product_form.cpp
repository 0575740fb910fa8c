#include "features/product/presentation/widgets/edit_product_form.h"

#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "features/product/presentation/cubit/edit_product_cubit.h"
#include "features/product/presentation/widgets/product_form_utils.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The stock as the form shows it: hidden while a blind stock take counts the product.
QString shownStock(const QString& productId, const std::optional<QString>& unit, double stock) {
    if (BlindCounts::instance().contains(productId)) return trKey("products.stockBeingCounted");
    return formatStockDisplay(unit, stock);
}

}  // namespace

InventoryReadOnlySection::InventoryReadOnlySection(const ProductModel& product, CustomTextField* minStock,
                                                   QWidget* parent)
    : ProductSectionCard(QStringLiteral("inventory_2_outlined"), trKey("productForm.inventoryTitle"), parent),
      productId_(product.id),
      unitName_(product.unitName),
      stock_(product.currentStock) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* current = new QWidget(this);
    auto* column = new QVBoxLayout(current);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* label = new AppLabel(trKey("productForm.currentStockLabel"), AppTextStyles::caption(), current);
    label->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(label);
    column->addSpacing(4);
    auto* box = new DecoratedBox([](const DecoratedBox& b) { return AppDecorations::readOnlyValueBox(&b); }, current);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 12, 12, 12);
    value_ = new AppLabel(QString(), AppTextStyles::body().withWeight(600), box);
    value_->setColor(&AppThemeColors::onSurface);
    boxRow->addWidget(value_);
    column->addWidget(box);
    column->addSpacing(2);
    AppTextStyle italic = AppTextStyles::bodySmall();
    italic.font.setItalic(true);
    auto* caption = new AppLabel(trKey("productForm.adjustStockCaption"), italic, current);
    caption->setColor(&AppThemeColors::onSurfaceVariant);
    caption->setMaxLines(2);
    column->addWidget(caption);
    row->addWidget(current, 1, Qt::AlignTop);
    row->addWidget(minStock, 1, Qt::AlignTop);
    body()->addLayout(row);
    showStock();
    connect(&BlindCounts::instance(), &BlindCounts::changed, this, [this] { showStock(); });
}

void InventoryReadOnlySection::showStock() { value_->setText(shownStock(productId_, unitName_, stock_)); }

ProductReadOnlyInfoCard::ProductReadOnlyInfoCard(const ProductModel& product, QWidget* parent)
    : ProductReadOnlyInfoCard(product, new QWidget(), parent) {}

ProductReadOnlyInfoCard::ProductReadOnlyInfoCard(const ProductModel& product, QWidget* body, QWidget* parent)
    : SideCard(trKey("editProduct.readOnlyInfoTitle"), body, parent),
      productId_(product.id),
      currentStock_(product.currentStock) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PreviewRow(trKey("editProduct.productIdLabel"), product.id, true, body));
    column->addWidget(new PreviewRow(trKey("editProduct.createdLabel"), createdText(product), false, body));
    stock_ = new PreviewRow(trKey("productForm.currentStockLabel"), QString(), false, body);
    column->addWidget(stock_);
    status_ = new StatusPreviewRow(trKey("productForm.statusLabel"), true, body);
    status_->setStatus(product.statusLabel.value_or(stockStatusLabel(product.status)), product.status);
    column->addWidget(status_);
    showStock();
    connect(&BlindCounts::instance(), &BlindCounts::changed, this, [this] { showStock(); });
}

// In or out of stock would tell a counter as much as the figure.
void ProductReadOnlyInfoCard::showStock() {
    stock_->setValue(shownStock(productId_, QStringLiteral("units"), currentStock_));
    status_->setVisible(!BlindCounts::instance().contains(productId_));
}

QString ProductReadOnlyInfoCard::createdText(const ProductModel& product) {
    if (!product.createdAt || product.createdAt->isEmpty()) return QStringLiteral("—");
    return product.createdAt->section(QLatin1Char(' '), 0, 0);
}

EditProductForm::EditProductForm(std::shared_ptr<EditProductCubit> cubit, ProductModel product, QWidget* parent)
    : ProductFormBase(cubit.get(), parent), cubit_(std::move(cubit)), product_(std::move(product)) {
    fields_.name->setText(product_.name);
    fields_.sku->setText(product_.sku);
    fields_.barcode->setText(product_.barcode.value_or(QString()));
    fields_.note->setText(product_.note.value_or(QString()));
    fields_.costPrice->setText(numberInputText(product_.costPrice));
    fields_.sellingPrice->setText(numberInputText(product_.sellingPrice));
    fields_.minStockField->setText(numberInputText(product_.minStock));
    category_ = product_.categoryId;
    unit_ = product_.unitId;
    picture_ = product_.imageUrl;

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    ProductBasicInfoSection::Options basic;
    basic.categoryLabel = trKey("productForm.categoryLabelRequired");
    basic.unitLabel = trKey("productForm.unitLabel");
    basic.skuSupportingText = trKey("productForm.uniqueHelper");
    basic.barcodeSupportingText = trKey("productForm.uniqueHelper");
    basic.pickersRequired = true;
    inventory_ = new InventoryReadOnlySection(product_, fields_.minStockField, this);
    buildEntryColumn(column, basic, inventory_, product_.imageUrl);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addStretch();
    auto* cancel = SecondaryButton::cancel([this] { handleClose(); }, content);
    cancel_ = cancel;
    save_ = new PrimaryButton(
        trKey("editProduct.saveButton"), [this] { submit(); }, QStringLiteral("save_rounded"), content);
    cancel->setFixedHeight(save_->sizeHint().height());
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    column->addStretch();

    info_ = new ProductReadOnlyInfoCard(product_);
    setBody(new ProductFormLayout(content, info_, true, this));
    setTabChain(nullptr, {cancel_, save_});
    setFocusPolicy(Qt::StrongFocus);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    onState();
}

bool EditProductForm::isDirty() const {
    const auto differs = [](const QString& now, const std::optional<QString>& stored) {
        return now.trimmed() != stored.value_or(QString());
    };
    return fields_.name->text().trimmed() != product_.name || fields_.sku->text().trimmed() != product_.sku ||
           differs(fields_.barcode->text(), product_.barcode) || category_ != product_.categoryId ||
           unit_ != product_.unitId || fields_.cost() != product_.costPrice ||
           fields_.sell() != product_.sellingPrice || fields_.minStock() != product_.minStock ||
           differs(fields_.note->text(), product_.note) || picture_ != product_.imageUrl;
}

void EditProductForm::handleClose() { closeAskingFirst(isDirty()); }

void EditProductForm::setSubmitting(bool submitting) {
    submitting_ = submitting;
    save_->setLoading(submitting);
    save_->setLabel(submitting ? trKey("productForm.savingButton") : trKey("editProduct.saveButton"));
    updateSaveEnabled();
}

void EditProductForm::onState() {
    const EditProductState& s = cubit_->state();
    if (submitting_ && wasSaving_ && !s.isSaving) setSubmitting(false);
    wasSaving_ = s.isSaving;
    if (s.savedProduct && !s.isSaving) {
        AppSnackBar::showSuccess(this,
                                 trKey("editProduct.updatedSuccess", {{QStringLiteral("name"), s.savedProduct->name}}));
        closePage(QVariant::fromValue(*s.savedProduct));
        return;
    }
    renderState(s);
}

void EditProductForm::updateSaveEnabled() {
    if (save_) save_->setEnabled(!submitting_ && charsLoad_ != CharacteristicsLoad::loading);
}

void EditProductForm::submit() {
    if (submitting_) return;
    if (!acceptsSave()) return;
    if (const auto message = refusal()) {
        AppSnackBar::showError(this, *message);
        return;
    }
    // Saving without the category's characteristics would delete the stored values.
    if (!characteristicsReady()) {
        AppSnackBar::showError(this, EditProductCubit::characteristicsNotLoadedMessage());
        return;
    }
    setSubmitting(true);
    const CategoryModel* category = categoryById(*category_);
    const UnitModel* unit = unitById(*unit_);
    ProductModel product;
    product.id = product_.id;
    product.name = fields_.name->text().trimmed();
    product.sku = fields_.sku->text().trimmed();
    const QString barcode = fields_.barcode->text().trimmed();
    product.barcode = barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode);
    product.categoryId = *category_;
    product.unitId = *unit_;
    product.categoryName = category ? category->name : product_.categoryName.value_or(QString());
    product.unitName = unit ? unit->name : product_.unitName.value_or(QString());
    product.costPrice = fields_.cost();
    product.sellingPrice = fields_.sell();
    product.minStock = fields_.minStock();
    product.currentStock = product_.currentStock;
    product.imageUrl = picture_;
    const QString note = fields_.note->text().trimmed();
    product.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    product.createdAt = product_.createdAt;
    product.updatedAt = ProductModel::nowText();
    product.status = product_.status;
    product.statusLabel = product_.statusLabel;
    cubit_->updateProduct(product);
}
