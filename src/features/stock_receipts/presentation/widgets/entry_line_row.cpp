#include "features/stock_receipts/presentation/widgets/entry_line_row.h"

#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/format/number_input.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/widgets/product_selector.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace stock_receipts {

ProductDropdown::ProductDropdown(std::optional<ProductRef> selected,
                                 std::function<void(std::optional<ProductRef>)> onChanged, QWidget* parent)
    : QWidget(parent), cubit_(std::make_shared<ProductCubit>(serviceLocator().get<ProductLocalDatasource>())) {
    cubit_->getProducts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    std::optional<ProductRefHandle> value;
    if (selected) value = std::make_shared<const ProductRef>(*selected);
    selector_ = new ProductSelector(
        cubit_, value,
        [this, onChanged](const std::optional<ProductRefHandle>& picked) {
            if (picked)
                selector_->setValue(*picked);
            else
                selector_->setValue(std::nullopt);
            if (onChanged) onChanged(picked ? std::optional<ProductRef>(**picked) : std::nullopt);
        },
        this);
    layout->addWidget(selector_);
}

ProductDropdown::~ProductDropdown() { cubit_->close(); }

}  // namespace stock_receipts

NumericField::NumericField(const QString& text, const QString& hint, bool allowDecimals, const QString& prefix,
                           std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    field_ = new AppInputField(
        [this, hint, prefix] {
            InputDecoration d = AppDecorations::inputField(this, hint);
            d.dense = true;
            d.prefixText = prefix;
            d.contentPadding = QMargins(6, 6, 6, 6);
            return d;
        },
        1, this);
    field_->setTextStyle(AppTextStyles::mono());
    if (QLineEdit* edit = field_->lineEdit()) {
        edit->setAlignment(Qt::AlignCenter);
        edit->setInputMethodHints(allowDecimals ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    }
    field_->setText(text);
    layout->addWidget(field_);
    connect(field_, &AppInputField::textChanged, this, [onChanged](const QString& t) {
        if (onChanged) onChanged(t);
    });
}

QString NumericField::text() const { return field_->text(); }

void NumericField::setText(const QString& text) { field_->setText(text); }

namespace {

constexpr NumberInput::Rules kQuantityRules{.maxDecimals = 0};
constexpr NumberInput::Rules kCostRules = NumberInput::kMoney;

}  // namespace

qint64 EntryLineRow::readQuantity(const QString& text) {
    return static_cast<qint64>(NumberInput::read(text, kQuantityRules).value);
}

double EntryLineRow::readCost(const QString& text) { return NumberInput::read(text, kCostRules).value; }

QString EntryLineRow::costText(double cost) {
    const QString two = QString::number(cost, 'f', 2);
    return two.toDouble() == cost ? two : QString::number(cost, 'f', QLocale::FloatingPointShortest);
}

QString EntryLineRow::lineTotalText(const QString& quantity, const QString& cost) {
    const double total = static_cast<double>(readQuantity(quantity)) * readCost(cost);
    return total > 0 ? CurrencyFormatter::format(total) : QStringLiteral("\u2014");
}

EntryLineRow::EntryLineRow(int position, const StockEntryLineModel& line,
                           std::function<void(const StockEntryLineModel&)> onChanged, std::function<void()> onRemove,
                           QWidget* parent)
    : QWidget(parent), line_(line), onChanged_(std::move(onChanged)), onRemove_(std::move(onRemove)) {
    if (!line_.product.productName.isEmpty()) selected_ = line_.product;
    box_ = hoverRowBox(this, [this](const DecoratedBox& self) {
        BoxDecoration d;
        const auto& c = ThemeContext::colors(&self);
        d.fill = self.isHovered() ? withOpacity(c.primary, 0.04) : c.surface;
        return d;
    });
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    position_ = new AppLabel(QString::number(position + 1), AppTextStyles::bodySmall(), box_);
    position_->setColor(&AppThemeColors::outline);
    position_->setFixedWidth(32 - 12);
    row->addWidget(position_, 0, Qt::AlignTop);

    auto* productColumn = new QVBoxLayout;
    productColumn->setSpacing(4);
    product_ = new stock_receipts::ProductDropdown(
        selected_, [this](std::optional<ProductRef> picked) { pickProduct(std::move(picked)); }, box_);
    // the selector would otherwise take every spare pixel of the row's height
    product_->setFixedHeight(46);
    productColumn->addWidget(product_);
    sku_ = new AppLabel(QString(), AppTextStyles::mono().withSize(11), box_);
    sku_->setColor(&AppThemeColors::outline);
    sku_->setToolTipMode(AppLabel::ToolTipMode::always);
    sku_->setContentsMargins(14, 0, 0, 0);
    productColumn->addWidget(sku_);
    row->addLayout(productColumn, 4);

    quantity_ = new NumericField(
        line_.quantity >= 1 ? QString::number(line_.quantity) : QString(), QStringLiteral("0"), false, QString(),
        [this](const QString&) {
            refreshTotal();
            emitLine();
        },
        box_);
    row->addWidget(quantity_, 2, Qt::AlignTop);
    cost_ = new NumericField(
        line_.costPrice > 0 ? costText(line_.costPrice) : QString(), QStringLiteral("0.00"), true,
        CurrencyFormatter::currencyMark() + QLatin1Char(' '),
        [this](const QString&) {
            if (!fillingCost_) costFromProduct_ = false;
            refreshTotal();
            emitLine();
        },
        box_);
    row->addWidget(cost_, 2, Qt::AlignTop);
    total_ = new AppLabel(QString(), AppTextStyles::mono().withWeight(600), box_);
    total_->setAlignment(Qt::AlignTrailing);
    total_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(total_, 2, Qt::AlignTop);
    auto* remove = new AppIconButton(QStringLiteral("remove_circle_outline"), 18, &AppThemeColors::error, box_);
    remove->setPadding(6);
    remove->setToolTip(trKey("stockReceipts.form.removeLineTooltip"));
    remove->setFixedWidth(40 - 12);
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (onRemove_) onRemove_();
    });
    remove_ = remove;
    row->addWidget(remove, 0, Qt::AlignTop);
    refreshTotal();
    sku_->setVisible(selected_ && selected_->sku);
    if (selected_ && selected_->sku) sku_->setText(*selected_->sku);
}

void EntryLineRow::setPosition(int position) { position_->setText(QString::number(position + 1)); }

QString EntryLineRow::totalText() const { return total_->text(); }

void EntryLineRow::pickProduct(std::optional<ProductRef> product) {
    selected_ = std::move(product);
    sku_->setVisible(selected_ && selected_->sku);
    sku_->setText(selected_ && selected_->sku ? *selected_->sku : QString());
    emitLine();
    fillCostFromCatalogue();
}

void EntryLineRow::setProduct(const ProductRef& product) {
    product_->selector()->setValue(std::make_shared<const ProductRef>(product));
    pickProduct(product);
}

void EntryLineRow::setCost(double cost) { cost_->setText(costText(cost)); }

void EntryLineRow::setCostFromProduct(double cost) {
    if (!cost_->text().trimmed().isEmpty() && !costFromProduct_) return;
    fillingCost_ = true;
    setCost(cost);
    fillingCost_ = false;
    costFromProduct_ = true;
}

void EntryLineRow::addUnits(qint64 quantity) {
    quantity_->setText(QString::number(readQuantity(quantity_->text()) + quantity));
}

void EntryLineRow::fillCostFromCatalogue() {
    QObject::disconnect(costFill_);
    if (!selected_ || !selected_->productId) return;
    const std::shared_ptr<ProductCubit> products = product_->cubit();
    const QString productId = *selected_->productId;
    // True once the catalogue has loaded, whether or not it still had the product.
    auto fill = [this, products, productId] {
        const auto* loaded = std::get_if<ProductSuccess>(&products->state());
        if (!loaded) return false;
        if (!cost_->text().trimmed().isEmpty() && !costFromProduct_) return true;  // typed: kept
        const ProductList& all = loaded->allProducts;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all.row(i).idView() == productId) {  // in place: only the match is made whole
                setCostFromProduct(all[i].costPrice);
                break;
            }
        return true;
    };
    if (fill()) return;  // a catalogue read from memory may have loaded already
    costFill_ = connect(products.get(), &CubitBase::stateChanged, this, [this, fill] {
        if (fill()) QObject::disconnect(costFill_);
    });
}

bool EntryLineRow::validate() {
    validated_ = true;
    return refreshErrors();
}

bool EntryLineRow::refreshErrors() {
    const auto errorOf = [this](const QString& text, NumberInput::Rules rules) -> std::optional<QString> {
        if (!validated_ && text.trimmed().isEmpty()) return std::nullopt;
        return NumberInput::check(text, rules);
    };
    const auto quantityError = errorOf(quantity_->text(), kQuantityRules);
    const auto costError = errorOf(cost_->text(), kCostRules);
    quantity_->field()->setErrorText(quantityError.value_or(QString()));
    cost_->field()->setErrorText(costError.value_or(QString()));
    return !quantityError && !costError;
}

void EntryLineRow::refreshTotal() {
    refreshErrors();
    const QString text = lineTotalText(quantity_->text(), cost_->text());
    total_->setText(text);
    total_->setColor(text == QStringLiteral("\u2014") ? ThemeColor(&AppThemeColors::outline)
                                                      : ThemeColor(&AppThemeColors::primary));
}

void EntryLineRow::emitLine() {
    ProductRef product = selected_ ? *selected_ : ProductRef{std::nullopt, QString(), std::nullopt};
    line_ = line_.copyWith(product, readQuantity(quantity_->text()), readCost(cost_->text()));
    if (onChanged_) onChanged_(line_);
}
