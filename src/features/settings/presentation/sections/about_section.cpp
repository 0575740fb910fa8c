#include "features/settings/presentation/sections/about_section.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/wrap_layout.h"
#include "features/settings/presentation/dialogs/privacy_dialog.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_divider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace settings {

namespace {

// The privacy line acts as a link: a click, Enter or Space opens the privacy page.
class PrivacyLinkRow : public QWidget {
public:
    explicit PrivacyLinkRow(std::function<void()> open) : open_(std::move(open)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            open_();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> open_;
};

}  // namespace

QWidget* AboutSection::infoItem(const QString& label, const QString& value) {
    auto* item = new QWidget;
    item->setFixedWidth(180);
    auto* labelView = new AppLabel(label, AppTextStyles::caption());
    labelView->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    auto* valueView = new AppLabel(value, AppTextStyles::body());
    valueView->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    values_ << valueView;
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(labelView);
    column->addWidget(valueView);
    return item;
}

AboutSection::AboutSection(AboutInfo about, QWidget* parent) : QWidget(parent) {
    auto* items = new QWidget;
    auto* wrap = new WrapLayout(items, 16, 16);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(infoItem(trKey("settings.about.application"), about.applicationName));
    wrap->addWidget(infoItem(trKey("settings.about.version"), about.version));
    wrap->addWidget(infoItem(trKey("settings.about.databaseVersion"), about.databaseVersion));
    wrap->addWidget(infoItem(trKey("settings.about.support"), about.supportContact));

    auto* privacy = new PrivacyLinkRow([this] { awaitDialog(new PrivacyDialog(window())); });
    privacy->setObjectName(QStringLiteral("PrivacyLink"));
    privacyLink_ = privacy;
    auto* privacyRow = new QHBoxLayout(privacy);
    privacyRow->setContentsMargins(0, 0, 0, 0);
    privacyRow->setSpacing(8);
    privacyRow->addWidget(
        new MaterialIconView(QStringLiteral("privacy_tip"), 16, AppThemeColors::Role(&AppThemeColors::primary)));
    auto* link = new AppLabel(trKey("settings.about.privacyPolicy"), AppTextStyles::bodySmall().withWeight(700));
    link->setColor(AppThemeColors::Role(&AppThemeColors::primary));
    privacyRow->addWidget(link);
    privacyRow->addStretch(1);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(items);
    column->addWidget(new SettingsDivider);
    column->addWidget(privacy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsCard(trKey("settings.about.title"),
                                       trKey("settings.about.versionLine", {{"version", about.version}}), body));
}

}  // namespace settings
