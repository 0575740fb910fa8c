#include "features/product/presentation/widgets/product_form_base.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/text_button_style.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/page_header.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/return_key_save.h"
#include "features/product/presentation/cubit/product_form_cubit.h"
#include "features/product/presentation/widgets/dynamic_characteristics_form.h"
#include "features/product/presentation/widgets/image_picker_widget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

ProductFormBase::ProductFormBase(ProductFormCubit* cubit, QWidget* parent)
    : QWidget(parent), fields_(this), cubit_(cubit) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    progress_ = new QWidget(stack_);
    auto* centre = new QVBoxLayout(progress_);
    centre->setContentsMargins(32, 32, 32, 32);
    centre->addWidget(new ProgressSpinner(32, 3, &AppThemeColors::primary, progress_), 0, Qt::AlignCenter);
    stack_->addWidget(progress_);
    for (CustomTextField* field : fields_.all())
        connect(field, &CustomTextField::textChanged, this, [this] { refresh(); });
}

bool ProductFormBase::showsProgress() const { return stack_->currentWidget() == progress_; }

void ProductFormBase::setBody(ProductFormLayout* layout) {
    stack_->addWidget(layout);
    stack_->setCurrentWidget(layout);
}

void ProductFormBase::setLoading(bool loading) {
    if (stack_->count() < 2) return;
    stack_->setCurrentIndex(loading ? 0 : 1);
    if (!loading && firstFocusPending_) focusFirstField();
}

void ProductFormBase::buildEntryColumn(QVBoxLayout* column, ProductBasicInfoSection::Options basicOptions,
                                       QWidget* inventorySection, const std::optional<QString>& initialPicture) {
    basicOptions.onCategoryChanged = [this](std::optional<qint64> id) { onCategoryPicked(id); };
    basicOptions.onUnitChanged = [this](std::optional<qint64> id) {
        unit_ = id;
        refresh();
    };
    basic_ = new ProductBasicInfoSection(fields_, std::move(basicOptions), this);
    column->addWidget(basic_);
    margin_ = new MarginCard(this);
    column->addWidget(new PricingSection(fields_.costPrice, fields_.sellingPrice, margin_, this));
    column->addWidget(inventorySection);
    auto* imageCard =
        new ProductSectionCard(QStringLiteral("photo_outlined"), trKey("productForm.productImageTitle"), this);
    picker_ = new ImagePickerWidget(
        [this](const std::optional<QString>& path) {
            picture_ = path;
            refresh();
        },
        initialPicture, imageCard);
    imageCard->body()->addWidget(picker_);
    column->addWidget(imageCard);
    charsCard_ = new ProductSectionCard(QStringLiteral("list_alt"), trKey("productForm.characteristics.title"), this);
    charsNotice_ = new QWidget(charsCard_);
    auto* notice = new QHBoxLayout(charsNotice_);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(10);
    charsSpinner_ = new ProgressSpinner(16, 2, &AppThemeColors::primary, charsNotice_);
    notice->addWidget(charsSpinner_, 0, Qt::AlignVCenter);
    charsNoticeText_ = new AppLabel(QString(), AppTextStyles::bodySmall(), charsNotice_);
    charsNoticeText_->setMaxLines(3);
    notice->addWidget(charsNoticeText_, 1, Qt::AlignVCenter);
    charsRetry_ = new SecondaryButton(
        trKey("common.retry"), [this] { cubit_->retryCharacteristics(); }, QStringLiteral("refresh"), charsNotice_);
    notice->addWidget(charsRetry_, 0, Qt::AlignVCenter);
    charsNotice_->hide();
    charsCard_->body()->addWidget(charsNotice_);
    chars_ = new DynamicCharacteristicsForm(
        [this](const ProductCharacteristicValue& v) { cubit_->updateCharacteristicValue(v); }, charsCard_);
    charsCard_->body()->addWidget(chars_);
    column->addWidget(charsCard_);
    column->addWidget(new NotesSection(fields_.note, this));
}

namespace {

// The widgets under root that Tab reaches, in the order they were made.
void appendTabStops(QList<QWidget*>& chain, QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) chain << w;
}

}  // namespace

void ProductFormBase::setTabChain(CustomTextField* stock, QList<QWidget*> buttons) {
    tabStock_ = stock;
    tabButtons_ = std::move(buttons);
    tabsSet_ = true;
    orderTabs();
    // The last button given saves: Ctrl+S anywhere on the form, Return in a single-line field.
    QWidget* save = tabButtons_.isEmpty() ? nullptr : tabButtons_.last();
    auto* button = qobject_cast<QAbstractButton*>(save);
    if (!button) return;
    const auto pressSave = [button] {
        if (button->isEnabled()) button->click();
    };
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, button, pressSave);
    auto* returnKey = new ReturnKeySave(this, pressSave);
    // A scanner ends the barcode with Return: that one leaves the form as it is.
    if (fields_.barcode) returnKey->takeScansIn(fields_.barcode->field()->lineEdit());
}

void ProductFormBase::focusFirstField() {
    // While the form loads its lists the fields are hidden: the name takes the keyboard once they show.
    QWidget* name = fields_.name ? fields_.name->field()->editor() : nullptr;
    firstFocusPending_ = !name || !name->isVisible();
    if (!firstFocusPending_) name->setFocus(Qt::OtherFocusReason);
}

void ProductFormBase::orderTabs() {
    if (!tabsSet_) return;
    QList<QWidget*> chain;
    const auto field = [&chain](CustomTextField* f) {
        if (f) chain << f->field()->editor();
    };
    const auto picker = [&chain](ProductEntityDropdown* p) {
        chain << p->comboBox();
        if (p->addButton()) chain << p->addButton();
    };
    field(fields_.name);
    field(fields_.sku);
    if (basic_->generateButton()) chain << basic_->generateButton();
    field(fields_.barcode);
    picker(basic_->categoryPicker());
    picker(basic_->unitPicker());
    field(fields_.costPrice);
    field(fields_.sellingPrice);
    field(tabStock_);
    field(fields_.minStockField);
    appendTabStops(chain, picker_);
    appendTabStops(chain, charsCard_);
    field(fields_.note);
    chain << tabButtons_;
    chain.removeAll(nullptr);
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ProductFormBase::renderLists(const QList<CategoryModel>& categories, const QList<UnitModel>& units,
                                  const QList<Characteristic>& characteristics,
                                  const QList<ProductCharacteristicValue>& values,
                                  const OptionsByCharacteristicId& options, const QMap<QString, QString>& errors) {
    categories_ = categories;
    units_ = units;
    basic_->setData(categories, units, category_, unit_);
    QHash<qint64, QString> symbols;
    for (const auto& unit : units) symbols.insert(unit.id, unit.symbol.isEmpty() ? unit.name : unit.symbol);
    chars_->setData(characteristics, values, options, errors, symbols);
    orderTabs();
    // The picker shows the picture the form will save, whatever it last showed.
    picker_->showPicture(picture_);
    refresh();
}

void ProductFormBase::refresh() {
    if (!margin_) return;  // inputs filled in before the sections exist
    margin_->setValues(fields_.marginPercent(), fields_.sellExcludingVat(), fields_.cost());
    charsCard_->setVisible(category_.has_value());
}

bool ProductFormBase::validateFields() {
    bool ok = true;
    for (CustomTextField* field : fields_.all()) ok = field->validate() && ok;
    ok = basic_->categoryPicker()->validate() && ok;
    ok = basic_->unitPicker()->validate() && ok;
    return ok;
}

bool ProductFormBase::acceptsSave(const QList<CustomTextField*>& ownFields) {
    bool ok = validateFields();
    for (CustomTextField* field : ownFields) ok = field->validate() && ok;
    if (ok && !(fields_.sell() > 0)) {
        fields_.sellingPrice->field()->setErrorText(trKey("productForm.sellingPriceAboveZero"));
        ok = false;
    }
    if (ok) return true;

    // In the order the form shows them.
    struct Fault {
        QWidget* widget;
        QWidget* focus;
        QString label;
        QString error;
    };
    QList<Fault> faults;
    const auto text = [&faults](CustomTextField* f) {
        if (!f->errorText().isEmpty()) faults.append({f, f->field(), f->labelView()->text(), f->errorText()});
    };
    const auto picker = [&faults](ProductEntityDropdown* p) {
        if (!p->errorText().isEmpty()) faults.append({p, p->comboBox(), p->label(), p->errorText()});
    };
    text(fields_.name);
    text(fields_.sku);
    text(fields_.barcode);
    picker(basic_->categoryPicker());
    picker(basic_->unitPicker());
    text(fields_.costPrice);
    text(fields_.sellingPrice);
    for (CustomTextField* field : ownFields) text(field);
    text(fields_.minStockField);
    text(fields_.note);
    if (faults.isEmpty()) return false;

    const Fault& first = faults.first();
    for (QWidget* w = first.widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(first.widget, 0, 24);
            break;
        }
    first.focus->setFocus(Qt::OtherFocusReason);
    AppSnackBar::showError(this, trKey("productForm.cannotSave", {{QStringLiteral("field"), first.label},
                                                                  {QStringLiteral("error"), first.error}}));
    return false;
}

std::optional<QString> ProductFormBase::refusal() const {
    if (!category_) return trKey("productForm.selectCategoryError");
    if (!unit_) return trKey("productForm.selectUnitError");
    if (!(fields_.sell() > 0)) return trKey("productForm.sellingPriceLabel");
    return std::nullopt;
}

bool ProductFormBase::characteristicsReady() const {
    return charsLoad_ == CharacteristicsLoad::loaded && charsCategory_ == category_;
}

void ProductFormBase::renderCharacteristicsLoad(CharacteristicsLoad load, std::optional<qint64> categoryId,
                                                const std::optional<QString>& error) {
    charsLoad_ = load;
    charsCategory_ = categoryId;
    const bool failed = load == CharacteristicsLoad::failed;
    const bool loading = load == CharacteristicsLoad::loading;
    // Fields of an earlier category (or none yet) would read as this category's.
    chars_->setVisible(load == CharacteristicsLoad::loaded);
    charsNotice_->setVisible(failed || loading);
    charsSpinner_->setVisible(loading);
    charsRetry_->setVisible(failed);
    charsNoticeText_->setColor(failed ? &AppThemeColors::error : &AppThemeColors::onSurfaceVariant);
    charsNoticeText_->setText(failed ? error.value_or(QString()) : trKey("productForm.loadingCharacteristics"));
    updateSaveEnabled();
}

const CategoryModel* ProductFormBase::categoryById(qint64 id) const {
    for (const auto& c : categories_)
        if (c.id == id) return &c;
    return nullptr;
}

const UnitModel* ProductFormBase::unitById(qint64 id) const {
    for (const auto& u : units_)
        if (u.id == id) return &u;
    return nullptr;
}

bool ProductFormBase::hasEnteredCharacteristicValues() const { return !cubit_->state().characteristicValues.isEmpty(); }

void ProductFormBase::renderState(const ProductFormState& s) {
    const std::optional<QString> message = s.skuError ? s.skuError : s.barcodeError ? s.barcodeError : s.error;
    if (message) AppSnackBar::showError(this, *message);
    setLoading(s.isLoading);
    renderLists(s.categories, s.units, s.categoryCharacteristics, s.characteristicValues, s.characteristicOptions,
                s.characteristicErrors);
    renderCharacteristicsLoad(s.characteristicsLoad, s.characteristicsCategoryId, s.characteristicsError);
}

void ProductFormBase::onCategoryPicked(std::optional<qint64> id) {
    if (!id || id == category_ || asking_) {
        basic_->setData(categories_, units_, category_, unit_);
        return;
    }
    if (!hasEnteredCharacteristicValues()) {
        category_ = id;
        refresh();
        cubit_->categoryChanged(*id);
        return;
    }
    asking_ = true;
    [](QPointer<ProductFormBase> self, qint64 next) -> QCoro::Task<> {
        AppConfirmDialog::Options options;
        options.title = trKey("productForm.changeCategoryTitle");
        options.message = trKey("productForm.changeCategoryMessage");
        options.confirmLabel = trKey("productForm.changeCategoryConfirm");
        options.icon = QStringLiteral("warning_amber_rounded");
        options.iconColor = AppTheme::colors().warning;
        options.iconBackgroundColor = AppTheme::colors().warningContainer;
        auto pending = awaitDialog(new AppConfirmDialog(options, self->window()));
        const int code = co_await pending;
        if (!self) co_return;
        self->asking_ = false;
        if (code != QDialog::Accepted) {
            self->basic_->setData(self->categories_, self->units_, self->category_, self->unit_);
            co_return;
        }
        self->category_ = next;
        self->refresh();
        self->cubit_->categoryChanged(next);
    }(this, *id);
}

void ProductFormBase::closePage(const QVariant& result) {
    if (closing_) return;
    RootNavigator& navigator = rootNavigatorKey();
    QWidget* top = navigator.currentPage();
    if (!top || !(top == this || top->isAncestorOf(this))) return;
    closing_ = true;
    navigator.pop(result);
}

void ProductFormBase::closeAskingFirst(bool somethingWouldBeLost) {
    if (!somethingWouldBeLost) {
        closePage();
        return;
    }
    if (askingToClose_) return;
    askingToClose_ = true;
    [](QPointer<ProductFormBase> self) -> QCoro::Task<> {
        auto pending = self->confirmDiscard();
        const bool leave = co_await pending;
        if (!self) co_return;
        self->askingToClose_ = false;
        if (leave) self->closePage();
    }(this);
}

QCoro::Task<bool> ProductFormBase::confirmDiscard() {
    AppConfirmDialog::Options options;
    options.title = trKey("editProduct.discardDialogTitle");
    options.message = trKey("editProduct.discardDialogMessage");
    options.confirmLabel = trKey("productForm.discardButton");
    options.onConfirm = [] {};
    options.icon = QStringLiteral("warning_amber_rounded");
    options.iconColor = AppTheme::colors().warning;
    options.iconBackgroundColor = AppTheme::colors().warningContainer;
    auto pending = awaitDialog(new AppConfirmDialog(options, window()));
    const int code = co_await pending;
    co_return code == QDialog::Accepted;
}

ProductFormPage::ProductFormPage(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);
    // The arrow points back in the reading direction.
    const bool rtl = Localization::instance().isRightToLeft();
    auto* back =
        new QPushButton(MaterialIcons::icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                                            AppTheme::colors().primary, 18),
                        trKey("productForm.back"), this);
    back->setObjectName(QStringLiteral("ProductFormBackButton"));
    back->setAutoDefault(false);
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(trKey("productForm.backTip"));
    styleTextButton(back, 32, 8);
    connect(back, &QPushButton::clicked, this, [this] {
        if (form_) form_->leave();
    });
    back_ = back;
    auto* backRow = new QHBoxLayout;
    backRow->setContentsMargins(0, 0, 0, 0);
    backRow->addWidget(back);
    backRow->addStretch(1);
    column->addLayout(backRow);
    column->addWidget(new PageHeader(title, subtitle, {}, nullptr, this));
    column->addSpacing(24);
    // Escape anywhere on the page while it is shown; dialogs over it take their own Escape.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (form_ && isVisible()) form_->leave();
    });
}

void ProductFormPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keyboard starts in the first field, not on Back.
    if (form_) form_->focusFirstField();
}

void ProductFormPage::setForm(ProductFormBase* form) {
    form_ = form;
    auto* panel = new DecoratedBox([](const DecoratedBox& box) { return AppDecorations::glassPanel(&box); }, this);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(20, 20, 20, 20);
    inner->addWidget(form);
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 1);
}
