#include "features/settings/presentation/widgets/save_button.h"

#include "core/localization/localization.h"
#include "core/widgets/app_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace settings {

SaveButton::SaveButton(bool hasUnsavedChanges, bool isSaving, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), opacity_(new QGraphicsOpacityEffect(this)), onPressed_(std::move(onPressed)) {
    button_ = new PrimaryButton(
        trKey("settings.page.saveChanges"),
        [this] {
            if (acceptsTaps() && onPressed_) onPressed_();
        },
        QStringLiteral("save"));
    button_->setMinimumWidth(160);
    setFixedWidth(160);
    setGraphicsEffect(opacity_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    hasUnsavedChanges_ = !hasUnsavedChanges;
    setFlags(hasUnsavedChanges, isSaving);
}

void SaveButton::setFlags(bool hasUnsavedChanges, bool isSaving) {
    if (hasUnsavedChanges == hasUnsavedChanges_ && isSaving == isSaving_) return;
    hasUnsavedChanges_ = hasUnsavedChanges;
    isSaving_ = isSaving;
    button_->setLabel(trKey(isSaving ? "settings.page.saving" : "settings.page.saveChanges"));
    button_->setLoading(isSaving);
    opacity_->setOpacity(hasUnsavedChanges ? 1.0 : 0.5);
    button_->setCursor(acceptsTaps() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

qreal SaveButton::drawnOpacity() const { return opacity_->opacity(); }

}  // namespace settings
