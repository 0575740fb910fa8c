#pragma once

#include "core/widgets/decorated_box.h"

#include <optional>

class AppLabel;
class MaterialIconView;

namespace settings {

// The store logo's tile: its wording and icon say whether a logo path is set.
class LogoUploadCard : public DecoratedBox {
    Q_OBJECT
public:
    explicit LogoUploadCard(std::optional<QString> logoPath, QWidget* parent = nullptr);

    void setLogoPath(const std::optional<QString>& logoPath);
    AppLabel* actionLabel() const { return action_; }
    MaterialIconView* icon() const { return icon_; }

private:
    MaterialIconView* icon_;
    AppLabel* action_;
};

}  // namespace settings
