#include "features/product/presentation/widgets/image_picker_widget.h"

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/picture_file_dialog.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/storage/app_paths_service.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "core/utils/background.h"
#include "core/utils/picture_files.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/thumbnail_view.h"
#include "features/product/presentation/widgets/product_form_utils.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kAreaHeight = 180;

class ClickArea : public DecoratedBox {
public:
    ClickArea(std::function<void()> onClick, QWidget* parent) : DecoratedBox({}, parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

ImagePickerWidget::ImagePickerWidget(ChangeReport onChanged, const std::optional<QString>& initialPath, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    stack_ = new QStackedLayout(this);

    placeholder_ = new ClickArea([this] { pickImage(); }, this);
    placeholder_->setDecoration([](const DecoratedBox&) {
        BoxDecoration d;
        d.border = AppTheme::colors().outlineVariant;
        d.radii = CornerRadii::all(8);
        return d;
    });
    placeholder_->setFixedHeight(kAreaHeight);
    auto* column = new QVBoxLayout(placeholder_);
    column->setSpacing(8);
    column->addStretch();
    auto* icon = new MaterialIconView(QStringLiteral("add_photo_alternate_outlined"), 48, &AppThemeColors::outline,
                                      placeholder_);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* hint = new AppLabel(trKey("productForm.selectImagePlaceholder"), AppTextStyles::body(), placeholder_);
    hint->setColor(&AppThemeColors::onSurfaceVariant);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    column->addStretch();
    stack_->addWidget(placeholder_);

    previewPage_ = new QWidget(this);
    auto* previewColumn = new QVBoxLayout(previewPage_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(12);
    // A scaled copy at the size shown, decoded off the UI thread; never the full picture.
    previewImage_ = new ThumbnailView(8, previewPage_);
    previewImage_->setFixedHeight(kAreaHeight);
    previewColumn->addWidget(previewImage_);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addWidget(new SecondaryButton(
        trKey("productForm.changeImageButton"), [this] { pickImage(); }, QStringLiteral("edit"), previewPage_));
    buttons->addWidget(new SecondaryButton(
        trKey("productForm.removeImageButton"), [this] { removeImage(); }, QStringLiteral("delete_outline"),
        previewPage_));
    buttons->addStretch();
    previewColumn->addLayout(buttons);
    stack_->addWidget(previewPage_);

    showPicture(initialPath);
}

void ImagePickerWidget::showPicture(const std::optional<QString>& path) {
    previewPath_ = path && !path->isEmpty() ? path : std::nullopt;
    refresh();
}

void ImagePickerWidget::refresh() {
    stack_->setCurrentWidget(previewPath_ ? previewPage_ : static_cast<QWidget*>(placeholder_));
    previewImage_->setPath(previewPath_);
}

void ImagePickerWidget::pickImage() {
    if (picking_) return;
    picking_ = true;
    [](QPointer<ImagePickerWidget> self) -> QCoro::Task<> {
        auto choosing = choosePictureFile(self, QString(),
                                          QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png,*.webp) "
                                                         "(*.bmp *.gif *.jpeg *.jpg *.png *.webp)"));
        const std::optional<QString> path = co_await choosing;
        if (!self) co_return;
        self->picking_ = false;
        if (!path) co_return;
        auto task = self->takePicture(*path);
        co_await task;
    }(this);
}

QCoro::Task<bool> ImagePickerWidget::takePicture(QString sourcePath) {
    QPointer<ImagePickerWidget> self(this);
    QString imagesDir;
    try {
        imagesDir = serviceLocator().get<AppPathsService>()->imagesDir();
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("Image copy failed: ") + QString::fromUtf8(e.what()));
        AppSnackBar::showError(this, trKey("productForm.imageCopyError"));
        co_return false;
    }
    auto future = runInBackground([sourcePath, imagesDir] { return copyPictureUnderNewName(sourcePath, imagesDir); });
    std::optional<QString> copied;
    QString failure;
    try {
        copied = co_await future;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return copied.has_value();
    if (!copied) {
        DebugLogger::log(QStringLiteral("Image copy failed: ") + failure);
        AppSnackBar::showError(this, trKey("productForm.imageCopyError"));
        co_return false;
    }
    previewPath_ = *copied;
    // The cards read the picture's small copy; made now, not when a card first shows it.
    ThumbnailCache::instance().prepare(*copied);
    refresh();
    if (onChanged_) onChanged_(*copied);
    std::fputs(qPrintable(QStringLiteral("Image saved to: ") + *copied + QLatin1Char('\n')), stdout);
    std::fputs(qPrintable(QStringLiteral("imagesDir saved to: ") + imagesDir + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    co_return true;
}

void ImagePickerWidget::removeImage() {
    previewPath_.reset();
    refresh();
    if (onChanged_) onChanged_(std::nullopt);
}
