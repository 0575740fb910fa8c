#include "features/settings/presentation/widgets/logo_upload_card.h"

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/picture_file_dialog.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/storage/app_paths_service.h"
#include "core/utils/background.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/thumbnail_view.h"
#include "features/settings/presentation/services/store_logo_files.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace settings {

namespace {

std::optional<QString> imagesFolder() {
    try {
        if (serviceLocator().isRegistered<AppPathsService>())
            return serviceLocator().get<AppPathsService>()->imagesDir();
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("Logo copy failed: ") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

}  // namespace

LogoUploadCard::LogoUploadCard(std::optional<QString> logoPath, LogoChange onChange, QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox& box) {
              BoxDecoration d;
              d.fill = SettingsThemeContext::settingsColors(&box).panelBackground;
              d.border = ThemeContext::colors(&box).outlineVariant;
              d.borderWidth = 1.5;
              d.radii = CornerRadii::all(12);
              return d;
          },
          parent),
      icon_(new MaterialIconView(QString(), 28, AppThemeColors::Role(&AppThemeColors::onPrimary))),
      preview_(new ThumbnailView(8)),
      action_(new AppLabel(QString(), AppTextStyles::body().withWeight(600))),
      onChange_(std::move(onChange)) {
    setFixedWidth(260);
    auto* badge = new DecoratedBox([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = ThemeContext::colors(&box).primary;
        d.radii = CornerRadii::all(14);
        return d;
    });
    badge_ = badge;
    badge->setFixedSize(56, 56);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(icon_, 0, Qt::AlignCenter);
    // The logo itself once one is set; the image badge while it decodes or when unreadable.
    preview_->setFixedSize(200, 72);
    preview_->setFallbackIcon(QStringLiteral("image"), 40, AppThemeColors::Role(&AppThemeColors::primary));
    action_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    action_->setAlignment(Qt::AlignHCenter);
    auto* formats = new AppLabel(trKey("settings.storeInfo.acceptedFormats"), AppTextStyles::bodySmall());
    formats->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    formats->setAlignment(Qt::AlignHCenter);
    formats->setMaxLines(2);
    remove_ = new SecondaryButton(
        trKey("settings.storeInfo.removeLogo"), [this] { removeLogo(); }, QStringLiteral("delete_outline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(8);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addWidget(preview_, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(action_);
    column->addWidget(formats);
    column->addWidget(remove_, 0, Qt::AlignHCenter);
    if (onChange_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    setLogoPath(logoPath);
}

void LogoUploadCard::setLogoPath(const std::optional<QString>& logoPath) {
    const bool has = logoPath.has_value() && !logoPath->isEmpty();
    icon_->setIcon(has ? QStringLiteral("image") : QStringLiteral("upload"));
    action_->setText(trKey(has ? "settings.storeInfo.replaceLogo" : "settings.storeInfo.uploadLogo"));
    badge_->setVisible(!has);
    preview_->setVisible(has);
    preview_->setPath(has ? logoPath : std::nullopt);
    remove_->setVisible(has && onChange_);
}

void LogoUploadCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) pickLogo();
    DecoratedBox::mouseReleaseEvent(event);
}

void LogoUploadCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        pickLogo();
        return;
    }
    DecoratedBox::keyPressEvent(event);
}

void LogoUploadCard::pickLogo() {
    if (!onChange_ || busy_) return;
    busy_ = true;
    [](QPointer<LogoUploadCard> self) -> QCoro::Task<> {
        auto choosing = choosePictureFile(self, trKey("settings.storeInfo.uploadLogo"),
                                          QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
        const std::optional<QString> path = co_await choosing;
        if (!self) co_return;
        self->busy_ = false;
        if (!path) co_return;
        auto taking = self->takeLogo(*path);
        co_await taking;
    }(this);
}

QCoro::Task<bool> LogoUploadCard::takeLogo(QString sourcePath) {
    QPointer<LogoUploadCard> self(this);
    const std::optional<QString> folder = imagesFolder();
    if (!folder) {
        AppSnackBar::showError(this, trKey("settings.storeInfo.logoCopyFailed"));
        co_return false;
    }
    busy_ = true;
    auto copying =
        runInBackground([sourcePath, folder = *folder] { return StoreLogoFiles::copyIntoFolder(sourcePath, folder); });
    QString copied;
    const char* failureKey = nullptr;
    try {
        copied = co_await copying;
    } catch (const StoreLogoError& e) {
        DebugLogger::log(QStringLiteral("Logo copy failed: ") + QString::fromUtf8(e.what()));
        failureKey = e.key();
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("Logo copy failed: ") + QString::fromUtf8(e.what()));
        failureKey = "settings.storeInfo.logoCopyFailed";
    }
    if (!self) {
        // Nobody stores it any more: the copy would only lie there.
        if (!copied.isEmpty()) StoreLogoFiles::removeReplaced(copied, *folder);
        co_return false;
    }
    busy_ = false;
    if (failureKey) {
        AppSnackBar::showError(this, trKey(failureKey));
        co_return false;
    }
    if (!onChange_ || !onChange_(copied, *folder)) {
        StoreLogoFiles::removeReplaced(copied, *folder);
        co_return false;
    }
    setLogoPath(copied);
    co_return true;
}

void LogoUploadCard::removeLogo() {
    if (!onChange_ || busy_) return;
    const std::optional<QString> folder = imagesFolder();
    if (onChange_(std::nullopt, folder.value_or(QString()))) setLogoPath(std::nullopt);
}

}  // namespace settings
