#include "features/settings/presentation/sections/security_section.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace settings {

SecuritySection::SecuritySection(SecuritySettings security, std::function<void(SecuritySettings)> onChanged,
                                 ChangePasswordAction changePassword, Verification verify, QWidget* parent)
    : QWidget(parent),
      security_(std::move(security)),
      onChanged_(std::move(onChanged)),
      changePasswordAction_(std::move(changePassword)),
      verify_(verify ? std::move(verify)
                     : Verification([](QWidget* context) { return requireAdminVerification(context); })),
      avatar_(new AppLabel(QString(), AppTextStyles::title().withWeight(700))),
      user_(new AppLabel(QString(), AppTextStyles::body().withWeight(700))),
      role_(new AppLabel(QString(), AppTextStyles::bodySmall())) {
    auto* panel = new DecoratedBox([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = SettingsThemeContext::settingsColors(&box).panelBackground;
        d.radii = CornerRadii::all(12);
        return d;
    });
    auto* avatar = new DecoratedBox([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = ThemeContext::colors(&box).primary;
        d.radii = CornerRadii::all(20);
        return d;
    });
    avatar->setFixedSize(40, 40);
    avatar_->setColor(AppThemeColors::Role(&AppThemeColors::onPrimary));
    avatar_->setAlignment(Qt::AlignHCenter);
    auto* avatarLayout = new QHBoxLayout(avatar);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    avatarLayout->addWidget(avatar_, 0, Qt::AlignCenter);
    user_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    role_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    names->addWidget(user_);
    names->addWidget(role_);
    changePassword_ = new SecondaryButton(
        trKey("settings.security.changePassword"), [this] { handleChangePasswordTap(); }, QStringLiteral("lock"));
    changePassword_->setMinimumWidth(160);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(avatar);
    row->addLayout(names, 1);
    row->addWidget(changePassword_);

    rememberLogin_ = new SettingsSwitchTile(trKey("settings.security.rememberLogin"),
                                            trKey("settings.security.rememberLoginDesc"), security_.rememberLogin,
                                            [this](bool on) { change(security_.copyWith({.rememberLogin = on})); });
    sessionTimeout_ = new SettingsNumberField(SettingsNumberField::Options{
        .label = trKey("settings.security.sessionTimeout"),
        .value = double(security_.sessionTimeoutMinutes),
        .onChanged =
            [this](double v) {
                // std::round takes halves away from zero.
                change(security_.copyWith({.sessionTimeoutMinutes = static_cast<int>(std::round(v))}));
            },
        .suffix = trKey("settings.security.minutes"),
        .showSlider = false,
        .min = 0,
        .max = 100});
    saleNeedsOpenShift_ = new SettingsSwitchTile(
        trKey("settings.security.saleNeedsOpenShift"), trKey("settings.security.saleNeedsOpenShiftDesc"),
        security_.saleNeedsOpenShift, [this](bool on) { change(security_.copyWith({.saleNeedsOpenShift = on})); });
    blindCount_ = new SettingsSwitchTile(trKey("settings.security.blindCount"),
                                         trKey("settings.security.blindCountDesc"), security_.blindCount,
                                         [this](bool on) { change(security_.copyWith({.blindCount = on})); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(panel);
    column->addWidget(rememberLogin_);
    column->addWidget(sessionTimeout_);
    column->addWidget(saleNeedsOpenShift_);
    column->addWidget(blindCount_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsCard(trKey("settings.security.title"), trKey("settings.security.description"), body));
    setSection(security_);
}

void SecuritySection::setSection(const SecuritySettings& security) {
    security_ = security;
    avatar_->setText(security.currentUser.isEmpty() ? QStringLiteral("?") : security.currentUser.left(1));
    user_->setText(security.currentUser);
    // The stored default role is a plain English word; shown in the user's language.
    role_->setText(security.role == QLatin1String("Administrator") ? trKey("settings.security.roleAdministrator")
                                                                   : security.role);
    rememberLogin_->setValue(security.rememberLogin);
    sessionTimeout_->setValue(security.sessionTimeoutMinutes);
    saleNeedsOpenShift_->setValue(security.saleNeedsOpenShift);
    blindCount_->setValue(security.blindCount);
}

QCoro::Task<> SecuritySection::handleChangePasswordTap() {
    QPointer<SecuritySection> self(this);
    auto verify = verify_;
    auto verified = verify(this);
    const bool granted = co_await verified;
    if (!granted || !self) co_return;
    auto action = changePasswordAction_;
    if (!action) co_return;
    auto flow = action(self.data());
    co_await flow;
}

}  // namespace settings
