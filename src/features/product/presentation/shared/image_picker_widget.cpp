#include "features/product/presentation/shared/image_picker_widget.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/storage/app_paths_service.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "core/utils/background.h"
#include "core/utils/file_stamp.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/thumbnail_view.h"
#include "features/product/presentation/shared/product_form_utils.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileDialog>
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

// Copies into the folder under a new name; a name already taken is skipped, never
// replaced, since another product may show that file.
QString copyUnderNewName(const QString& sourcePath, const QString& folder) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target = QDir(folder).filePath(pictureCopyName(sourcePath, nextFileStampMillis()));
        if (QFile::exists(target)) continue;
        QFile source(sourcePath);
        if (source.copy(target)) return target;
        if (!QFile::exists(target))
            throw std::runtime_error("could not copy " + sourcePath.toStdString() + ": " +
                                     source.errorString().toStdString());
    }
    throw std::runtime_error("no free picture name in " + folder.toStdString());
}

}  // namespace

ImagePickerWidget::ImagePickerWidget(ChangeReport onChanged, const std::optional<QString>& initialPath,
                                     QWidget* parent)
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
    buttons->addWidget(new SecondaryButton(trKey("productForm.changeImageButton"), [this] { pickImage(); },
                                           QStringLiteral("edit"), previewPage_));
    buttons->addWidget(new SecondaryButton(trKey("productForm.removeImageButton"), [this] { removeImage(); },
                                           QStringLiteral("delete_outline"), previewPage_));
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
        auto* dialog = new QFileDialog(self, QString(), QString(),
                                       QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png,*.webp) "
                                                      "(*.bmp *.gif *.jpeg *.jpg *.png *.webp)"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->open();
        const int code = co_await qCoro(dialog, &QDialog::finished);
        const QList<QUrl> urls = dialog->selectedUrls();
        dialog->deleteLater();
        if (!self) co_return;
        self->picking_ = false;
        if (code != QDialog::Accepted || urls.isEmpty() || !urls.first().isLocalFile()) co_return;
        auto task = self->takePicture(urls.first().toLocalFile());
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
    auto future = runInBackground([sourcePath, imagesDir] { return copyUnderNewName(sourcePath, imagesDir); });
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
