#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QWidget>

#include <functional>
#include <memory>

class UnitCubit;

namespace settings {

class DefaultUnitDropdown;
class ResponsiveRow;
class ScalePatternsField;
class SettingsNumberField;
class SettingsSwitchTile;

// Stock thresholds, four switches and the default unit; below them the scale labels' patterns.
class InventorySettingsSection : public QWidget {
    Q_OBJECT
public:
    InventorySettingsSection(InventorySettings inventory, std::function<void(InventorySettings)> onChanged,
                             std::shared_ptr<UnitCubit> unitCubit, QWidget* parent = nullptr);

    void setSection(const InventorySettings& inventory);

    SettingsNumberField* lowStock() const { return lowStock_; }
    SettingsNumberField* criticalStock() const { return criticalStock_; }
    SettingsSwitchTile* allowNegativeStock() const { return allowNegative_; }
    SettingsSwitchTile* autoSku() const { return autoSku_; }
    SettingsSwitchTile* requireBarcode() const { return requireBarcode_; }
    SettingsSwitchTile* enableStockAlerts() const { return stockAlerts_; }
    DefaultUnitDropdown* defaultUnit() const { return defaultUnit_; }
    ResponsiveRow* split() const { return split_; }
    ScalePatternsField* scalePatterns() const { return scalePatterns_; }

private:
    void change(InventorySettings next) {
        if (onChanged_) onChanged_(std::move(next));
    }

    InventorySettings inventory_;
    std::function<void(InventorySettings)> onChanged_;
    SettingsNumberField* lowStock_;
    SettingsNumberField* criticalStock_;
    SettingsSwitchTile* allowNegative_;
    SettingsSwitchTile* autoSku_;
    SettingsSwitchTile* requireBarcode_;
    SettingsSwitchTile* stockAlerts_;
    DefaultUnitDropdown* defaultUnit_;
    ResponsiveRow* split_;
    ScalePatternsField* scalePatterns_;
};

}  // namespace settings
