#include "features/settings/presentation/sections/inventory_section.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/decorated_box.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"
#include "features/settings/presentation/widgets/default_unit_dropdown.h"
#include "features/settings/presentation/widgets/scale_patterns_field.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "features/settings/presentation/widgets/settings_section_title.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"

#include <QVBoxLayout>

#include <cmath>

namespace settings {

InventorySettingsSection::InventorySettingsSection(InventorySettings inventory,
                                                   std::function<void(InventorySettings)> onChanged,
                                                   std::shared_ptr<UnitCubit> unitCubit, QWidget* parent)
    : QWidget(parent), inventory_(std::move(inventory)), onChanged_(std::move(onChanged)) {
    lowStock_ = new SettingsNumberField(SettingsNumberField::Options{
        .label = trKey("settings.inventory.lowStockLevel"),
        .value = double(inventory_.lowStockThreshold),
        .onChanged =
            [this](double v) { change(inventory_.copyWith({.lowStockThreshold = static_cast<int>(std::round(v))})); },
        .suffix = trKey("settings.inventory.units"),
        .countText = [](qint64 n) { return trPlural("settings.inventory.unitsCount", n); },
        .showSlider = true,
        .min = 0,
        .max = 100,
        .divisions = 100,
        .sliderColor = ThemeColor(&AppThemeColors::primary),
        .badgeColor = {}});
    criticalStock_ = new SettingsNumberField(SettingsNumberField::Options{
        .label = trKey("settings.inventory.criticalStockLevel"),
        .value = double(inventory_.criticalStockThreshold),
        .onChanged =
            [this](double v) {
                change(inventory_.copyWith({.criticalStockThreshold = static_cast<int>(std::round(v))}));
            },
        .suffix = trKey("settings.inventory.units"),
        .countText = [](qint64 n) { return trPlural("settings.inventory.unitsCount", n); },
        .showSlider = true,
        .min = 0,
        .max = 50,
        .divisions = 50,
        .sliderColor = ThemeColor(&AppThemeColors::error),
        .badgeColor = [] { return SettingsThemeContext::settingsColors().dangerBadge; }});

    auto* thresholds = new DecoratedBox([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = SettingsThemeContext::settingsColors(&box).tileBackground;
        d.border = ThemeContext::colors(&box).outlineVariant;
        d.radii = CornerRadii::all(12);
        return d;
    });
    auto* boxColumn = new QVBoxLayout(thresholds);
    boxColumn->setContentsMargins(16, 16, 16, 16);
    boxColumn->setSpacing(16);
    boxColumn->addWidget(new SettingsSectionTitle(trKey("settings.inventory.thresholdsTitle"),
                                                  trKey("settings.inventory.thresholdsCaption")));
    boxColumn->addWidget(lowStock_);
    boxColumn->addWidget(criticalStock_);

    allowNegative_ = new SettingsSwitchTile(
        trKey("settings.inventory.allowNegativeStock"), trKey("settings.inventory.allowNegativeStockDesc"),
        inventory_.allowNegativeStock, [this](bool on) { change(inventory_.copyWith({.allowNegativeStock = on})); });
    autoSku_ =
        new SettingsSwitchTile(trKey("settings.inventory.autoSku"), trKey("settings.inventory.autoSkuDesc"),
                               inventory_.autoSku, [this](bool on) { change(inventory_.copyWith({.autoSku = on})); });
    requireBarcode_ = new SettingsSwitchTile(trKey("settings.inventory.requireBarcode"),
                                             trKey("settings.inventory.requireBarcodeDesc"), inventory_.requireBarcode,
                                             [this](bool on) { change(inventory_.copyWith({.requireBarcode = on})); });
    stockAlerts_ = new SettingsSwitchTile(
        trKey("settings.inventory.enableStockAlerts"), trKey("settings.inventory.enableStockAlertsDesc"),
        inventory_.enableStockAlerts, [this](bool on) { change(inventory_.copyWith({.enableStockAlerts = on})); });
    auto* switches = new QWidget;
    auto* switchColumn = new QVBoxLayout(switches);
    switchColumn->setContentsMargins(0, 0, 0, 0);
    switchColumn->setSpacing(8);
    for (QWidget* tile : {allowNegative_, autoSku_, requireBarcode_, stockAlerts_}) switchColumn->addWidget(tile);
    switchColumn->addStretch(1);

    split_ = new ResponsiveRow(thresholds, switches,
                               ResponsiveRow::Options{.threshold = 720,
                                                      .firstStretch = 1,
                                                      .secondStretch = 1,
                                                      .gap = 16,
                                                      .secondAtNaturalWidth = false,
                                                      .stackedAtStart = false});
    defaultUnit_ =
        new DefaultUnitDropdown(std::move(unitCubit), inventory_.defaultUnitId, [this](std::optional<int> id) {
            change(id ? inventory_.copyWith({.defaultUnitId = *id})
                      : inventory_.copyWith({.clearDefaultUnitId = true}));
        });
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(split_);
    column->addWidget(defaultUnit_);
    scalePatterns_ = new ScalePatternsField(inventory_.scalePatterns, [this](const QString& text) {
        change(inventory_.copyWith({.scalePatterns = text}));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(
        new SettingsCard(trKey("settings.inventory.title"), trKey("settings.inventory.description"), body));
    layout->addWidget(
        new SettingsCard(trKey("settings.scale.title"), trKey("settings.scale.description"), scalePatterns_));
}

void InventorySettingsSection::setSection(const InventorySettings& inventory) {
    inventory_ = inventory;
    lowStock_->setValue(inventory.lowStockThreshold);
    criticalStock_->setValue(inventory.criticalStockThreshold);
    allowNegative_->setValue(inventory.allowNegativeStock);
    autoSku_->setValue(inventory.autoSku);
    requireBarcode_->setValue(inventory.requireBarcode);
    stockAlerts_->setValue(inventory.enableStockAlerts);
    defaultUnit_->setDefaultUnitId(inventory.defaultUnitId);
    scalePatterns_->setValue(inventory.scalePatterns);
}

}  // namespace settings
