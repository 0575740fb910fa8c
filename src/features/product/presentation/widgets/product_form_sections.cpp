#include "features/product/presentation/widgets/product_form_sections.h"

#include "core/components/status_chip.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "core/utils/vat.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/themed_divider.h"
#include "features/product/presentation/widgets/product_form_utils.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

DecoratedBox* panelBox(QWidget* parent) {
    return new DecoratedBox([](const DecoratedBox& box) { return AppDecorations::panel(&box); }, parent);
}

}  // namespace

std::optional<QString> requiredTextValidator(const QString& value) {
    if (value.trimmed().isEmpty()) return trKey("productForm.requiredError");
    return std::nullopt;
}

CustomTextField* createNumberField(const QString& label, const QString& supportingText, const QString& prefix,
                                   QWidget* parent, bool stockQuantity) {
    CustomTextField::Options options;
    options.keyboardType = CustomTextField::KeyboardType::number;
    options.supportingText = supportingText;
    options.prefixText = prefix;
    options.maxLines = 1;
    if (stockQuantity)
        options.validator = [](const QString& value) { return stockQuantityValidator(value); };
    else
        options.validator = [](const QString& value) { return nonNegativeValidator(value); };
    auto* field = new CustomTextField(label, std::move(options), parent);
    // Digits and one decimal point only, as they are typed; the rules above still judge the
    // value (a text set by the program is not filtered).
    // Digits and the point of the Arabic layout too (٠-٩, ۰-۹, ٫), which the rules read as 0-9.
    const QRegularExpression typed(stockQuantity ? QStringLiteral("[0-9٠-٩۰-۹]*[.٫]?[0-9٠-٩۰-۹]{0,3}")
                                                 : QStringLiteral("[0-9٠-٩۰-۹]*[.٫]?[0-9٠-٩۰-۹]*"));
    QLineEdit* edit = field->field()->lineEdit();
    edit->setValidator(new QRegularExpressionValidator(typed, edit));
    return field;
}

ProductFormFields::ProductFormFields(QWidget* owner) {
    // A name or a code is one line: Return in it saves the form.
    CustomTextField::Options oneLine;
    oneLine.maxLines = 1;
    CustomTextField::Options required = oneLine;
    required.validator = requiredTextValidator;
    name = new CustomTextField(trKey("productForm.nameLabel"), required, owner);
    sku = new CustomTextField(trKey("productForm.skuLabelRequired"), required, owner);
    if (EffectiveSettings::current().requireBarcode)
        barcode = new CustomTextField(trKey("productForm.barcodeLabelRequired"), required, owner);
    else
        barcode = new CustomTextField(trKey("productForm.barcodeLabel"), oneLine, owner);
    costPrice = createNumberField(trKey("productForm.costPriceLabel"), {},
                                  CurrencyFormatter::currencyMark() + QLatin1Char(' '), owner);
    sellingPrice = createNumberField(trKey("productForm.sellingPriceLabel"), {},
                                     CurrencyFormatter::currencyMark() + QLatin1Char(' '), owner);
    minStockField =
        createNumberField(trKey("productForm.minStockLabel"), trKey("productForm.minStockHelper"), {}, owner, true);
    CustomTextField::Options noteOptions;
    noteOptions.maxLines = 3;
    noteOptions.supportingText = trKey("productForm.notesHelper");
    note = new CustomTextField(trKey("productForm.notesLabel"), noteOptions, owner);
}

double ProductFormFields::sell() const { return parseNumberOrZero(sellingPrice->text()); }
double ProductFormFields::cost() const { return parseNumberOrZero(costPrice->text()); }
double ProductFormFields::minStock() const { return parseNumberOrZero(minStockField->text()); }

double ProductFormFields::sellExcludingVat() const {
    const EffectiveSettingsValues& settings = EffectiveSettings::current();
    const double price = sell();
    if (!settings.taxEnabled || !settings.pricesIncludeTax) return price;
    // One unit's VAT as the counter takes it out of a price that includes it.
    const Vat::Result vat =
        Vat::compute({{price, 1}}, std::max(settings.taxPercent, 0.0), true, settings.decimalPlaces);
    return vat.money(vat.total.excluding);
}

std::optional<double> ProductFormFields::marginPercent() const {
    const double net = sellExcludingVat();
    if (!(net > 0)) return std::nullopt;
    return (net - cost()) / net * 100.0;
}

ProductSectionCard::ProductSectionCard(const QString& icon, const QString& title, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    auto* box = panelBox(this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(8);
    header->addWidget(new MaterialIconView(icon, 16, &AppThemeColors::primary, box));
    title_ = new AppLabel(title, AppTextStyles::title(), box);
    title_->setColor(&AppThemeColors::onSurface);
    header->addWidget(title_, 1);
    column->addLayout(header);
    column->addWidget(themedDivider(box));
    body_ = new QVBoxLayout();
    body_->setContentsMargins(16, 16, 16, 16);
    body_->setSpacing(12);
    body_->setAlignment(Qt::AlignTop);
    column->addLayout(body_);
}

QString ProductSectionCard::title() const { return title_->text(); }

ProductEntityDropdown::ProductEntityDropdown(const QString& label, ChangeReport onChanged,
                                             const std::optional<QString>& emptyNotice, bool required, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), label_(label), notice_(emptyNotice), required_(required) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new AppLabel(label, AppTextStyles::caption(), this);
    title->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(title);
    combo_ = new QComboBox(this);
    combo_->setMinimumHeight(44);
    combo_->setPlaceholderText(trKey("common.selectOption"));
    column->addWidget(combo_);
    auto* notice = new DecoratedBox(
        [](const DecoratedBox& box) {
            const InputDecoration input = AppDecorations::inputField(&box);
            BoxDecoration d;
            d.fill = input.fill;
            d.border = input.enabledBorder.color;
            d.radii = CornerRadii::all(input.enabledBorder.radius);
            return d;
        },
        this);
    // The text above, its add action (when given) below it, so neither is cut short.
    auto* noticeColumn = new QVBoxLayout(notice);
    noticeColumn->setContentsMargins(12, 12, 12, 12);
    noticeColumn->setSpacing(10);
    auto* noticeText = new AppLabel(notice_.value_or(QString()), AppTextStyles::body(), notice);
    noticeText->setColor(&AppThemeColors::error);
    noticeText->setMaxLines(3);
    noticeColumn->addWidget(noticeText);
    noticeBox_ = notice;
    column->addWidget(noticeBox_);
    error_ = new AppLabel(QString(), AppTextStyles::bodySmall().withSize(12), this);
    error_->setColor(&AppThemeColors::error);
    error_->setContentsMargins(12, 0, 12, 0);
    error_->hide();
    column->addWidget(error_);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_ || index < 0 || index >= options_.size()) return;
        error_->hide();
        if (onChanged_) onChanged_(options_[index].id);
    });
    setOptions({}, std::nullopt);
}

void ProductEntityDropdown::setOptions(const QList<ProductDropdownOption>& options, std::optional<qint64> selected) {
    syncing_ = true;
    if (options != options_) {
        options_ = options;
        combo_->clear();
        for (const auto& option : options_) combo_->addItem(option.label, option.id);
    }
    int index = -1;
    for (int i = 0; selected && i < options_.size(); ++i)
        if (options_[i].id == *selected) index = i;
    combo_->setCurrentIndex(index);
    syncing_ = false;
    const bool notice = showsNotice();
    combo_->setVisible(!notice);
    noticeBox_->setVisible(notice);
}

std::optional<qint64> ProductEntityDropdown::selectedId() const {
    const int index = combo_->currentIndex();
    if (index < 0 || index >= options_.size()) return std::nullopt;
    return options_[index].id;
}

bool ProductEntityDropdown::showsNotice() const { return options_.isEmpty() && notice_.has_value(); }

void ProductEntityDropdown::setAddAction(const QString& label, std::function<void()> add) {
    if (add_ || !add) return;
    add_ = new SecondaryButton(label, std::move(add), QStringLiteral("add"), noticeBox_);
    static_cast<QVBoxLayout*>(noticeBox_->layout())->addWidget(add_, 0, Qt::AlignLeading);
}

bool ProductEntityDropdown::validate() {
    if (!required_ || selectedId()) {
        error_->hide();
        return true;
    }
    error_->setText(trKey("productForm.requiredError"));
    error_->show();
    return false;
}

QString ProductEntityDropdown::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

void ProductEntityDropdown::choose(qint64 id) {
    for (int i = 0; i < options_.size(); ++i)
        if (options_[i].id == id) {
            if (combo_->currentIndex() == i) {
                if (onChanged_) onChanged_(id);
            } else {
                combo_->setCurrentIndex(i);
            }
        }
}

ProductBasicInfoSection::ProductBasicInfoSection(ProductFormFields& fields, Options options, QWidget* parent)
    : ProductSectionCard(QStringLiteral("info_outline_rounded"), trKey("productForm.basicInfoTitle"), parent) {
    body()->addWidget(fields.name);
    if (!options.skuSupportingText.isEmpty()) fields.sku->field()->setSupportingText(options.skuSupportingText);
    if (options.skuGenerator) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(fields.sku, 1, Qt::AlignBottom);
        auto* button = new SecondaryButton(trKey("productForm.autoGenButton"), options.skuGenerator,
                                           QStringLiteral("auto_fix_high"), this);
        QFont font = button->font();
        font.setPixelSize(10);
        button->setFont(font);
        generate_ = button;
        row->addWidget(button, 0, Qt::AlignBottom);
        body()->addLayout(row);
    } else {
        body()->addWidget(fields.sku);
    }
    if (!options.barcodeSupportingText.isEmpty())
        fields.barcode->field()->setSupportingText(options.barcodeSupportingText);
    body()->addWidget(fields.barcode);
    auto* pickers = new QHBoxLayout();
    pickers->setSpacing(12);
    category_ = new ProductEntityDropdown(options.categoryLabel, options.onCategoryChanged, options.categoryEmptyNotice,
                                          options.pickersRequired, this);
    unit_ = new ProductEntityDropdown(options.unitLabel, options.onUnitChanged, options.unitEmptyNotice,
                                      options.pickersRequired, this);
    pickers->addWidget(category_, 1, Qt::AlignTop);
    pickers->addWidget(unit_, 1, Qt::AlignTop);
    body()->addLayout(pickers);
}

void ProductBasicInfoSection::setData(const QList<CategoryModel>& categories, const QList<UnitModel>& units,
                                      std::optional<qint64> selectedCategory, std::optional<qint64> selectedUnit) {
    QList<ProductDropdownOption> categoryOptions;
    for (const auto& c : categories) categoryOptions.append({c.id, c.name});
    QList<ProductDropdownOption> unitOptions;
    for (const auto& u : units) unitOptions.append({u.id, u.name});
    category_->setOptions(categoryOptions, selectedCategory);
    unit_->setOptions(unitOptions, selectedUnit);
}

MarginCard::MarginCard(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    auto* box = new DecoratedBox(
        [this](const DecoratedBox&) {
            const auto& c = AppTheme::colors();
            BoxDecoration d;
            d.fill = band_ == 2 ? c.successContainer : band_ == 1 ? c.warningContainer : c.errorContainer;
            d.radii = CornerRadii::all(8);
            return d;
        },
        this);
    box_ = box;
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* start = new QVBoxLayout();
    start->setSpacing(0);
    marginCaption_ =
        new AppLabel(trKey("productForm.grossMarginExclVatLabel"), AppTextStyles::caption().withSize(10), box);
    margin_ = new AppLabel(QString(), AppTextStyles::headline().withWeight(700), box);
    start->addWidget(marginCaption_);
    start->addWidget(margin_);
    auto* end = new QVBoxLayout();
    end->setSpacing(0);
    profitCaption_ =
        new AppLabel(trKey("productForm.profitPerUnitExclVatLabel"), AppTextStyles::caption().withSize(10), box);
    profitCaption_->setAlignment(Qt::AlignTrailing);
    profit_ = new AppLabel(QString(), AppTextStyles::title(), box);
    profit_->setAlignment(Qt::AlignTrailing);
    end->addWidget(profitCaption_);
    end->addWidget(profit_);
    row->addLayout(start, 1);
    row->addLayout(end, 1);
    hide();
}

void MarginCard::setValues(std::optional<double> marginPercent, double sellingPrice, double costPrice) {
    if (!marginPercent || !std::isfinite(*marginPercent)) {
        hide();
        return;
    }
    const double m = *marginPercent;
    band_ = m > 20 ? 2 : m > 0 ? 1 : 0;
    const ThemeColor color = band_ == 2   ? ThemeColor(&AppThemeColors::success)
                             : band_ == 1 ? ThemeColor(&AppThemeColors::warningText)
                                          : ThemeColor(&AppThemeColors::error);
    for (AppLabel* label : {marginCaption_, margin_, profitCaption_, profit_}) label->setColor(color);
    margin_->setText(QString::number(static_cast<qint64>(std::round(m))) + QLatin1Char('%'));
    profit_->setText(CurrencyFormatter::format(sellingPrice - costPrice));
    box_->update();
    show();
}

QString MarginCard::marginText() const { return isHidden() ? QString() : margin_->text(); }
QString MarginCard::profitText() const { return isHidden() ? QString() : profit_->text(); }

PricingSection::PricingSection(CustomTextField* cost, CustomTextField* sell, MarginCard* margin, QWidget* parent)
    : ProductSectionCard(QStringLiteral("attach_money_rounded"), trKey("productForm.pricingTitle"), parent) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(cost, 1, Qt::AlignTop);
    row->addWidget(sell, 1, Qt::AlignTop);
    body()->setSpacing(0);
    body()->addLayout(row);
    body()->addWidget(margin);
}

ProductInventorySection::ProductInventorySection(CustomTextField* firstStock, CustomTextField* minStock,
                                                 QWidget* parent)
    : ProductSectionCard(QStringLiteral("inventory_2_outlined"), trKey("productForm.inventoryTitle"), parent) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(firstStock, 1, Qt::AlignTop);
    row->addWidget(minStock, 1, Qt::AlignTop);
    body()->addLayout(row);
}

NotesSection::NotesSection(CustomTextField* note, QWidget* parent)
    : ProductSectionCard(QStringLiteral("notes_rounded"), trKey("productForm.notesTitle"), parent) {
    body()->addWidget(note);
}

SideCard::SideCard(const QString& title, QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = panelBox(this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new AppLabel(title.toUpper(), AppTextStyles::caption(), box);
    heading->setColor(&AppThemeColors::onSurfaceVariant);
    heading->setContentsMargins(12, 8, 12, 8);
    column->addWidget(heading);
    column->addWidget(themedDivider(box));
    auto* holder = new QVBoxLayout();
    holder->setContentsMargins(12, 8, 12, 8);
    holder->addWidget(child);
    column->addLayout(holder);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

PreviewRow::PreviewRow(const QString& label, const QString& value, bool monospace, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(8);
    auto* title = new AppLabel(label, AppTextStyles::body().withSize(11), this);
    title->setColor(&AppThemeColors::onSurfaceVariant);
    row->addWidget(title);
    AppTextStyle style = AppTextStyles::body().withSize(11).withWeight(500);
    if (monospace) style.font.setFamilies(AppFonts::monoFamilies());
    value_ = new AppLabel(QString(), style, this);
    value_->setAlignment(Qt::AlignTrailing);
    value_->setToolTipMode(AppLabel::ToolTipMode::always);
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(value_, 1);
    setValue(value);
}

void PreviewRow::setValue(const QString& value) {
    value_->setText(value);
    value_->setColor(value == QStringLiteral("—") ? ThemeColor(&AppThemeColors::outlineVariant)
                                                  : ThemeColor(&AppThemeColors::onSurface));
}

QString PreviewRow::value() const { return value_->text(); }

CheckRow::CheckRow(const QString& label, bool done, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    mark_ = new MaterialIconView(QStringLiteral("radio_button_off"), 16, &AppThemeColors::outlineVariant, this);
    row->addWidget(mark_);
    label_ = new AppLabel(label, AppTextStyles::body().withSize(12), this);
    row->addWidget(label_);
    row->addStretch();
    done_ = !done;
    setDone(done);
}

void CheckRow::setDone(bool done) {
    if (done == done_) return;
    done_ = done;
    mark_->setIcon(done ? QStringLiteral("check_circle_rounded") : QStringLiteral("radio_button_off"));
    mark_->setColor(done ? ThemeColor(&AppThemeColors::success) : ThemeColor(&AppThemeColors::outlineVariant));
    label_->setColor(done ? ThemeColor(&AppThemeColors::onSurface) : ThemeColor(&AppThemeColors::onSurfaceVariant));
}

StatusPreviewRow::StatusPreviewRow(const QString& label, bool boldLabel, QWidget* parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 6, 0, 6);
    auto* title = new AppLabel(label, boldLabel ? AppTextStyles::caption() : AppTextStyles::body().withSize(11), this);
    title->setColor(&AppThemeColors::onSurfaceVariant);
    row_->addWidget(title);
    row_->addStretch();
}

void StatusPreviewRow::setStatus(const QString& text, StatusType type) {
    if (chip_ && chip_->label() == text && chip_->type() == type) return;
    delete chip_;
    chip_ = new StatusChip(text, type, this);
    row_->addWidget(chip_);
}

ProductFormLayout::ProductFormLayout(QWidget* content, QWidget* sidePanel, bool sidePanelFirst, QWidget* parent)
    : QWidget(parent), content_(content), side_(sidePanel), sideFirst_(sidePanelFirst) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_->setParent(this);
    side_->setParent(this);
    arrange(width() >= 750);
}

void ProductFormLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= 750);
}

void ProductFormLayout::arrange(bool twoColumns) {
    if (arranged_ && twoColumns == twoColumns_) return;
    arranged_ = true;
    twoColumns_ = twoColumns;
    // Keep the pieces while the old arrangement goes.
    content_->setParent(this);
    side_->setParent(this);
    content_->hide();
    side_->hide();
    delete host_;
    auto* host = new QWidget(this);
    auto makeScroll = [host](QWidget* inner) {
        auto* scroll = new QScrollArea(host);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(inner);
        makeScrollAreaTransparent(scroll);
        return scroll;
    };
    if (twoColumns) {
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(makeScroll(content_), 1);
        auto* sideColumn = new QWidget(host);
        sideColumn->setFixedWidth(300);
        auto* column = new QVBoxLayout(sideColumn);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(side_);
        column->addStretch();
        row->addWidget(sideColumn);
    } else {
        auto* inner = new QWidget();
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(sideFirst_ ? side_ : content_);
        column->addWidget(sideFirst_ ? content_ : side_);
        column->addStretch();
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeScroll(inner));
    }
    content_->show();
    side_->show();
    host_ = host;
    this->layout()->addWidget(host);
    host->show();
}
