/*
 * Shows the profile, the lock button and the sign-out button, as a row when there is room and as a
 * centred column otherwise. arrange() derives the form from the expanded flag and the current
 * width, and runs again when the flag is set or a resize crosses the threshold. The lock button's
 * visibility is handled separately, by showLockState(), which follows the unlock notifier.
 */
#include "core/widgets/sidebar/sidebar_footer.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/sidebar/sidebar_text.h"

#include <QBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

// Lies between the sidebar's collapsed 80 and expanded 260, so the form switches partway through
// the width animation.
constexpr int kWideMinimum = 160;

// A circle in the container colour, with the profile picture when it can be read.
class SidebarAvatar : public QWidget {
public:
    explicit SidebarAvatar(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(36, 36); }

    void setPicture(const QString& path) {
        // Cleared first, so an empty path drops the previous picture. A file that cannot be read
        // also leaves a null image, and only the plain circle is painted.
        picture_ = QImage();
        if (!path.isEmpty()) {
            QImageReader reader(path);
            // Applies the orientation stored in the image's metadata, so rotated photos appear
            // upright.
            reader.setAutoTransform(true);
            picture_ = reader.read();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.fillPath(circle, AppTheme::colors().primaryContainer);
        if (picture_.isNull()) return;
        painter.setClipPath(circle);
        // Scales to cover the circle and centres the excess: a 100x200 picture becomes 36x72 and
        // is drawn at y = (36 - 72) / 2 = -18, with the clip cutting off the rest.
        const QImage scaled = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
    }

private:
    QImage picture_;
};

}  // namespace

SidebarFooter::SidebarFooter(const QString& userName, const QString& picturePath, bool expanded,
                             std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), expanded_(expanded) {
    setObjectName(QStringLiteral("SidebarFooter"));
    avatar_ = new SidebarAvatar(this);
    name_ = new SidebarText(AppFonts::ui(14, 600), ThemeColor(&AppThemeColors::sidebarForeground), this);
    signOut_ = new AppIconButton(QStringLiteral("logout_rounded"), 20,
                                 ThemeColor(&AppThemeColors::sidebarForegroundMuted), this);
    signOut_->setObjectName(QStringLiteral("SidebarSignOut"));
    signOut_->setHighlightColor(ThemeColor(&AppThemeColors::sidebarItemHover));
    signOut_->setCornerRadius(8);
    signOut_->setPadding(6);
    connect(signOut_, &QAbstractButton::clicked, this, [onSignOut = std::move(onSignOut)] {
        if (onSignOut) onSignOut();
    });
    lock_ = new AppIconButton(QStringLiteral("lock_open"), 20, ThemeColor(&AppThemeColors::sidebarForeground), this);
    lock_->setObjectName(QStringLiteral("SidebarLock"));
    lock_->setHighlightColor(ThemeColor(&AppThemeColors::sidebarItemHover));
    lock_->setCornerRadius(8);
    lock_->setPadding(6);
    // Without a registered notifier the button gets no connections, and showLockState() keeps it
    // hidden.
    if (serviceLocator().isRegistered<AdminSessionUnlockNotifier>()) {
        const auto notifier = serviceLocator().get<AdminSessionUnlockNotifier>();
        connect(lock_, &QAbstractButton::clicked, this, [notifier] { notifier->lock(); });
        connect(notifier.get(), &AdminSessionUnlockNotifier::unlockedChanged, this, [this] { showLockState(); });
    }
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(12, 12, 12, 16);
    // The name is set before arrange(), which copies it into the avatar's tooltip in the narrow
    // form.
    setUser(userName, picturePath);
    retranslate();
    arrange();
    showLockState();
}

void SidebarFooter::showLockState() {
    lock_->setVisible(serviceLocator().isRegistered<AdminSessionUnlockNotifier>() &&
                      serviceLocator().get<AdminSessionUnlockNotifier>()->unlocked());
}

QString SidebarFooter::userName() const { return name_->text(); }

void SidebarFooter::setUser(const QString& userName, const QString& picturePath) {
    name_->setText(userName);
    // Set here and in arrange(), since the tooltip depends on both the name and the form, and
    // either can change alone.
    avatar_->setToolTip(wide_ ? QString() : userName);
    // The avatar's class is local to this file, so the field is a plain QWidget pointer. The cast
    // holds because the constructor stores nothing else in it.
    static_cast<SidebarAvatar*>(avatar_)->setPicture(picturePath);
}

void SidebarFooter::setExpanded(bool expanded) {
    expanded_ = expanded;
    arrange();
}

void SidebarFooter::retranslate() {
    signOut_->setToolTip(trKey("nav.logout"));
    lock_->setToolTip(trKey("nav.lock"));
    lock_->setAccessibleName(trKey("nav.lock"));
}

void SidebarFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rebuilds the layout only when the form changes, not on each step of the width animation.
    if ((expanded_ && width() >= kWideMinimum) != wide_) arrange();
}

void SidebarFooter::arrange() {
    // Emptying the layout deletes only its items; the widgets stay children of the footer and are
    // added again below.
    wide_ = expanded_ && width() >= kWideMinimum;
    while (layout_->count() > 0) delete layout_->takeAt(0);
    name_->setVisible(wide_);
    avatar_->setToolTip(wide_ ? QString() : name_->text());
    if (wide_) {
        layout_->setDirection(QBoxLayout::LeftToRight);
        layout_->setSpacing(10);
        layout_->addWidget(avatar_, 0, Qt::AlignVCenter);
        layout_->addWidget(name_, 1, Qt::AlignVCenter);
        // Added even while hidden: a layout gives hidden widgets no space, so showLockState() can
        // show or hide the button without another arrange().
        layout_->addWidget(lock_, 0, Qt::AlignVCenter);
        layout_->addWidget(signOut_, 0, Qt::AlignVCenter);
    } else {
        layout_->setDirection(QBoxLayout::TopToBottom);
        layout_->setSpacing(8);
        layout_->addWidget(avatar_, 0, Qt::AlignHCenter);
        layout_->addWidget(lock_, 0, Qt::AlignHCenter);
        layout_->addWidget(signOut_, 0, Qt::AlignHCenter);
    }
}
