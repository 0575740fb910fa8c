#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class UnitCubit;

namespace settings {

class SettingsDropdown;

// The default unit, chosen among the units that the unit state holder loads. A stored
// unit that no longer exists is cleared once, after the units have loaded.
class DefaultUnitDropdown : public QWidget {
    Q_OBJECT
public:
    DefaultUnitDropdown(std::shared_ptr<UnitCubit> cubit, std::optional<int> defaultUnitId,
                        std::function<void(std::optional<int>)> onChanged, QWidget* parent = nullptr);

    void setDefaultUnitId(std::optional<int> defaultUnitId);
    SettingsDropdown* dropdown() const { return dropdown_; }

private:
    void render();

    std::shared_ptr<UnitCubit> cubit_;
    std::optional<int> defaultUnitId_;
    std::function<void(std::optional<int>)> onChanged_;
    SettingsDropdown* dropdown_;
    bool clearedStale_ = false;
};

}  // namespace settings
