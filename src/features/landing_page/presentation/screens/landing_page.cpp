#include "features/landing_page/presentation/screens/landing_page.h"

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/storage/storage_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/text_button_style.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxFormWidth = 420;

// The system's picker for one image file, opened without blocking the event loop.
QCoro::Task<std::optional<QString>> pickWithFileDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, trKey("profile.chooseImage"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    auto chosen = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& file) { *chosen = file; });
    auto closed = awaitDialog(dialog);
    const int code = co_await std::move(closed);
    if (code != QDialog::Accepted || chosen->isEmpty()) co_return std::nullopt;
    const std::optional<QString> path = *chosen;
    co_return path;
}

}  // namespace

ProfilePictureButton::ProfilePictureButton(QWidget* parent) : QWidget(parent) {
    setFixedSize(2 * kRadius, 2 * kRadius);
    setCursor(Qt::PointingHandCursor);
}

void ProfilePictureButton::setPicture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const int side = 2 * kRadius * 2;  // sharp on high-density screens too
    if (full.isValid() && !full.isEmpty())
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    image_ = reader.read();
    update();
}

void ProfilePictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, width(), height());
    const AppThemeColors& c = AppTheme::colors();
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.fillPath(clip, c.surfaceContainerHigh);
    if (!image_.isNull()) {
        painter.setClipPath(clip);
        QRectF source(QPointF(0, 0), image_.size());
        const qreal side = std::min(source.width(), source.height());
        source = QRectF((source.width() - side) / 2, (source.height() - side) / 2, side, side);
        painter.drawImage(circle, image_, source);
        return;
    }
    const qreal icon = 32;
    MaterialIcons::paint(painter, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                         QStringLiteral("add_a_photo"), c.onSurfaceVariant, icon);
}

void ProfilePictureButton::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

LandingPage::LandingPage(QWidget* parent)
    : QWidget(parent), storage_(serviceLocator().get<StorageService>()), picker_(&pickWithFileDialog) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    auto* form = new QWidget(this);
    form->setMaximumWidth(kMaxFormWidth);
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new AppLabel(trKey("profile.title"), AppTextStyles::headline(), form);
    title->setColor(&AppThemeColors::onSurface);
    title->setAlignment(Qt::AlignHCenter);
    title->setMaxLines(2);
    column->addWidget(title);
    column->addSpacing(24);

    avatar_ = new ProfilePictureButton(form);
    column->addWidget(avatar_, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    imageButton_ = new QPushButton(form);
    imageButton_->setAutoDefault(false);
    imageButton_->setCursor(Qt::PointingHandCursor);
    styleTextButton(imageButton_);
    column->addWidget(imageButton_, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    CustomTextField::Options options;
    options.maxLines = 1;
    options.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return trKey("profile.nameRequired");
        return std::nullopt;
    };
    name_ = new CustomTextField(trKey("profile.nameLabel"), options, form);
    column->addWidget(name_);

    column->addSpacing(12);
    error_ = new AppLabel(QString(), AppTextStyles::bodySmall(), form);
    error_->setColor(&AppThemeColors::error);
    error_->setMaxLines(0);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(12);

    save_ = new PrimaryButton(
        trKey("profile.saveButton"), [this] { submit(); }, {}, form);
    column->addWidget(save_);

    // Centred, as wide as the window allows up to the limit.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(form, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    connect(avatar_, &ProfilePictureButton::clicked, this, [this] { pickImage(); });
    connect(imageButton_, &QPushButton::clicked, this, [this] { pickImage(); });
    refreshPicture();
}

LandingPage::~LandingPage() = default;

void LandingPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::colors().background);
}

void LandingPage::refreshPicture() {
    imageButton_->setText(trKey(picture_ ? "profile.changeImage" : "profile.chooseImage"));
}

void LandingPage::setError(const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

void LandingPage::setSaving(bool saving) {
    saving_ = saving;
    avatar_->setEnabled(!saving);
    imageButton_->setEnabled(!saving);
    save_->setLoading(saving);
}

QCoro::Task<> LandingPage::pickImage() {
    if (saving_) co_return;
    QPointer<LandingPage> self(this);
    const ImagePicker picker = picker_;
    auto picking = picker(this);
    const std::optional<QString> path = co_await std::move(picking);
    if (!self || !path || path->isEmpty() || !QFileInfo(*path).isFile()) co_return;
    self->picture_ = *path;
    self->avatar_->setPicture(*path);
    self->setError(QString());
    self->refreshPicture();
}

QCoro::Task<> LandingPage::submit() {
    if (saving_) co_return;
    if (!name_->validate()) co_return;
    if (!picture_) {
        setError(trKey("profile.imageRequired"));
        co_return;
    }
    const QString name = name_->text().trimmed();
    if (storage_->isUserRegistered(name)) {
        setError(trKey("profile.duplicateNameError", {{QStringLiteral("name"), name}}));
        co_return;
    }
    setSaving(true);
    setError(QString());

    QPointer<LandingPage> self(this);
    const auto storage = storage_;
    auto saving = storage->saveUser(*picture_, name);
    const ApiResult<User> result = co_await std::move(saving);
    if (!self) co_return;
    self->setSaving(false);
    if (result.isFailure()) {
        self->setError(trKey("profile.saveError", {{QStringLiteral("error"), result.error().message}}));
        co_return;
    }
    Q_EMIT self->profileSaved();
}
