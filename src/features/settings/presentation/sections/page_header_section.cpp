#include "features/settings/presentation/sections/page_header_section.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/reset_button.h"
#include "features/settings/presentation/widgets/save_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace settings {

QWidget* buttonGroup(ResetButton* reset, SaveButton* save) {
    auto* group = new QWidget;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(reset);
    row->addWidget(save);
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return group;
}

PageHeaderSection::PageHeaderSection(bool hasUnsavedChanges, bool isSaving, std::function<void()> onSave,
                                     std::function<void()> onReset, QWidget* parent)
    : QWidget(parent),
      title_(new AppLabel(trKey("settings.page.title"), AppTextStyles::largeTitle().withSize(28).withWeight(700))) {
    title_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    auto* subtitle = new AppLabel(trKey("settings.page.subtitle"), AppTextStyles::body());
    subtitle->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    subtitle->setMaxLines(2);
    auto* titleBlock = new QWidget;
    auto* column = new QVBoxLayout(titleBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(title_);
    column->addWidget(subtitle);

    reset_ = new ResetButton(std::move(onReset));
    save_ = new SaveButton(hasUnsavedChanges, isSaving, std::move(onSave));
    row_ = new ResponsiveRow(titleBlock, buttonGroup(reset_, save_),
                             ResponsiveRow::Options{.threshold = 640,
                                                    .firstStretch = 1,
                                                    .secondStretch = 0,
                                                    .gap = 16,
                                                    .secondAtNaturalWidth = true,
                                                    .stackedAtStart = true});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
}

void PageHeaderSection::setFlags(bool hasUnsavedChanges, bool isSaving) {
    save_->setFlags(hasUnsavedChanges, isSaving);
}

}  // namespace settings
