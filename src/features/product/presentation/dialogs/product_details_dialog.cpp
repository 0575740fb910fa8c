#include "features/product/presentation/dialogs/product_details_dialog.h"

#include "core/components/status_chip.h"
#include "core/dialogs/dialog_utils.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "features/characteristics/presentation/widgets/characteristics_summary_card.h"
#include "features/product/presentation/widgets/product_notes_card.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

QString productStatusLabel(StatusType status) {
    switch (status) {
    case StatusType::outOfStock: return trKey("products.statusOutOfStock");
    case StatusType::lowStock: return trKey("products.statusLowStock");
    case StatusType::inStock: return trKey("products.statusInStock");
    default: return trKey("products.statusInactive");
    }
}

QString formatProductPrice(double value) { return CurrencyFormatter::format(value); }

CharacteristicsQuickStats CharacteristicsQuickStats::compute(const QList<Characteristic>& characteristics,
                                                             const CharacteristicOptionsMap& optionsByCharacteristicId,
                                                             const QList<ProductCharacteristicValue>& values) {
    CharacteristicsQuickStats stats;
    stats.total = int(characteristics.size());
    for (const auto& c : characteristics)
        if (!CharacteristicDisplayValue::resolve(c, optionsByCharacteristicId, values).isEmpty) ++stats.filled;
    stats.missing = stats.total - stats.filled;
    return stats;
}

std::optional<double> ProductDetailsDialog::marginOf(const ProductModel& product) {
    if (product.sellingPrice <= 0) return std::nullopt;
    return (product.sellingPrice - product.costPrice) / product.sellingPrice * 100;
}

std::optional<QString> ProductDetailsDialog::updatedDateOf(const ProductModel& product) {
    if (!product.updatedAt || product.updatedAt->isEmpty()) return std::nullopt;
    const QString day = product.updatedAt->left(10);
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() ? DateTimeFormat::date(date) : day;
}

QString ProductDetailsDialog::footerStatText(const CharacteristicsQuickStats& stats) {
    QString text = trKey("productForm.characteristics.footerStats",
                         {{QStringLiteral("total"), stats.total}, {QStringLiteral("filled"), stats.filled}});
    if (stats.missing >= 1)
        text += QStringLiteral(" · ") +
                trKey("productForm.characteristics.footerMissing", {{QStringLiteral("count"), stats.missing}});
    return text;
}

namespace {

using Row = DesktopDetailFieldRow;

QWidget* miniStat(const QString& label, const QString& value, const ThemeColor& color, QWidget* parent = nullptr) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new AppLabel(label.toUpper(), AppTextStyles::caption().withSize(10).withWeight(700), box);
    caption->setColor(&AppThemeColors::onSurfaceMuted);
    column->addWidget(caption);
    auto* shown = new AppLabel(value, AppTextStyles::mono().withWeight(700), box);
    shown->setColor(color);
    column->addWidget(shown);
    return box;
}

QWidget* iconText(const QString& icon, const QString& text, QWidget* parent = nullptr) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new MaterialIconView(icon, 14, &AppThemeColors::onSurfaceMuted, box));
    auto* label = new AppLabel(text, AppTextStyles::bodySmall(), box);
    label->setColor(&AppThemeColors::onSurfaceMuted);
    row->addWidget(label);
    return box;
}

}  // namespace

DetailContent ProductDetailsDialog::buildContent(const Data& data, ProductDetailsDialog*) {
    const ProductModel& p = data.product;
    const auto stats = CharacteristicsQuickStats::compute(data.categoryCharacteristics, data.optionsByCharacteristicId,
                                                          data.characteristicValues);
    const auto margin = marginOf(p);
    // While a blind stock take counts the product, in or out of stock tells as much as the figure.
    const bool counted = BlindCounts::instance().contains(p.id);
    const bool low = !counted && p.status == StatusType::lowStock;
    const bool out = !counted && p.status == StatusType::outOfStock;
    const QString statusText = counted ? trKey("products.stockBeingCounted") : productStatusLabel(p.status);
    const QString stockText =
        counted ? trKey("products.stockBeingCounted") : formatStockDisplay(p.unitName, p.currentStock);
    const QString minText = formatStockDisplay(p.unitName, p.minStock);
    const QString sellingText = formatProductPrice(p.sellingPrice);
    const QString costText = formatProductPrice(p.costPrice);
    const auto updated = updatedDateOf(p);
    const bool hasCategory = p.categoryName && !p.categoryName->isEmpty();

    DetailContent content;
    content.icon = QStringLiteral("inventory_2");
    content.entityLabel = trKey("products.details.entity");
    content.title = p.name;
    content.headerChips << new DetailHeaderChip(QStringLiteral("sell"), p.sku);
    if (hasCategory) content.headerChips << new DetailHeaderChip(QStringLiteral("category"), *p.categoryName);
    content.headerChips << new DetailHeaderChip(QStringLiteral("inventory"), stockText);
    content.headerChips << new DetailHeaderChip(QStringLiteral("payments"), sellingText);
    if (!counted) content.headerChips << new StatusChip(statusText, p.status);

    // General information and inventory
    QList<QWidget*> general{new Row(trKey("products.details.name"), p.name),
                            new Row(trKey("products.details.sku"), p.sku, Row::Options{true, true, false, {}})};
    if (p.barcode && !p.barcode->isEmpty())
        general << new Row(trKey("products.details.barcode"), *p.barcode, Row::Options{true, true, false, {}});
    general << new Row(trKey("products.details.category"), hasCategory ? *p.categoryName : QStringLiteral("—"));
    general << new Row(trKey("products.details.unit"),
                       p.unitName && !p.unitName->isEmpty() ? *p.unitName : QStringLiteral("—"));
    auto* generalCard = new DesktopDetailCard(QStringLiteral("info"), trKey("products.details.general"), general);

    std::optional<ThemeColor> stockColor;
    if (out)
        stockColor = ThemeColor(&AppThemeColors::error);
    else if (low)
        stockColor = ThemeColor(&AppThemeColors::warning);
    const ThemeColor statusColor = counted ? ThemeColor(&AppThemeColors::onSurfaceVariant)
                                   : out   ? ThemeColor(&AppThemeColors::error)
                                   : low   ? ThemeColor(&AppThemeColors::warning)
                                           : ThemeColor(&AppThemeColors::success);
    auto* inventoryCard = new DesktopDetailCard(
        QStringLiteral("warehouse"), trKey("products.details.inventory"),
        {new Row(trKey("products.details.currentStock"), stockText, Row::Options{true, false, low || out, stockColor}),
         new Row(trKey("products.details.minStock"), minText, Row::Options{true, false, false, {}}),
         new Row(trKey("products.details.status"), statusText, Row::Options{false, false, true, statusColor})});
    content.sections << new DesktopDetailCardRow({generalCard, inventoryCard});

    // Pricing
    auto* pricing = new QWidget;
    auto* pricingColumn = new QVBoxLayout(pricing);
    pricingColumn->setContentsMargins(0, 0, 0, 0);
    pricingColumn->setSpacing(8);
    auto* selling = new AppLabel(sellingText, AppTextStyles::largeTitle().withWeight(700), pricing);
    selling->setColor(&AppThemeColors::primary);
    pricingColumn->addWidget(selling);
    auto* sellingCaption = new AppLabel(trKey("productForm.sellingPriceLabel"), AppTextStyles::bodySmall(), pricing);
    sellingCaption->setColor(&AppThemeColors::onSurfaceMuted);
    pricingColumn->addWidget(sellingCaption);
    auto* stats2 = new QHBoxLayout;
    stats2->setSpacing(24);
    stats2->addWidget(miniStat(trKey("products.details.costPrice"), costText, &AppThemeColors::onSurface, pricing));
    if (margin) {
        stats2->addWidget(miniStat(
            trKey("products.details.margin"), QString::number(*margin, 'f', 1) + QLatin1Char('%'),
            *margin >= 0 ? ThemeColor(&AppThemeColors::success) : ThemeColor(&AppThemeColors::error), pricing));
    }
    stats2->addStretch(1);
    pricingColumn->addLayout(stats2);
    content.sections << new DesktopDetailCard(QStringLiteral("payments"), trKey("products.details.pricing"), {pricing});

    // Characteristics
    CharacteristicsSummaryCard::Inputs inputs{
        p.name, p.categoryName, data.categoryCharacteristics, data.characteristicValues, data.optionsByCharacteristicId,
        updated};
    content.sections << new DesktopDetailCard(QStringLiteral("tune"), trKey("productForm.characteristics.title"),
                                              {new CharacteristicsSummaryCard(inputs)});

    // Notes
    if (p.note && !p.note->trimmed().isEmpty()) content.sections << new ProductNotesCard(*p.note);

    if (stats.total > 0) content.footerMeta << iconText(QStringLiteral("tune"), footerStatText(stats));
    if (updated) {
        auto* meta =
            new AppLabel(trKey("common.updatedAt", {{QStringLiteral("time"), *updated}}), AppTextStyles::bodySmall());
        meta->setColor(&AppThemeColors::onSurfaceMuted);
        content.footerMeta << meta;
    }
    auto* gap = new QWidget;
    gap->setFixedWidth(4);
    auto* close = new PrimaryButton(
        trKey("common.close"), [] {}, QString());
    close->setObjectName(QStringLiteral("ProductDetailsClose"));
    content.footerActions << gap << close;
    return content;
}

ProductDetailsDialog::ProductDetailsDialog(const Data& data, QWidget* parent)
    : DesktopDetailDialog(buildContent(data, nullptr),
                          trKey("products.details.title", {{QStringLiteral("name"), data.product.name}}), parent) {
    const auto buttons = shell()->footer()->findChildren<AppButton*>();
    for (AppButton* button : buttons) {
        if (button->objectName() == QLatin1String("ProductDetailsClose")) button->setOnPressed([this] { reject(); });
    }
}

QCoro::Task<> ProductDetailsDialog::show(QWidget* context, Data data) {
    auto* dialog = new ProductDetailsDialog(data, context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

QStringList ProductDetailsDialog::shownTexts() const {
    QStringList texts;
    const auto labels = findChildren<AppLabel*>();
    for (const AppLabel* label : labels) texts << label->text();
    return texts;
}
