#pragma once

#include "core/widgets/decorated_box.h"

class AppLabel;
class MaterialIconView;

namespace settings {

// One overview figure: an icon badge, a label, the value and a caption.
class InformationCard : public DecoratedBox {
    Q_OBJECT
public:
    InformationCard(const QString& icon, const QString& label, const QString& value, const QString& caption,
                    QWidget* parent = nullptr);

    void setValue(const QString& value, const QString& caption);
    AppLabel* labelView() const { return label_; }
    AppLabel* valueView() const { return value_; }
    AppLabel* captionView() const { return caption_; }

private:
    AppLabel* label_;
    AppLabel* value_;
    AppLabel* caption_;
};

}  // namespace settings
