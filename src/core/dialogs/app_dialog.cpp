#include "core/dialogs/app_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/window_blending.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

AppDialog::AppDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    card_ = new DecoratedBox(
        [](const DecoratedBox&) {
            const AppThemeData& t = AppTheme::current();
            BoxDecoration d;
            d.fill = t.dialog.fill;
            d.border = t.dialog.border;
            d.radii = CornerRadii::all(t.dialog.radius);
            return d;
        },
        this);
    card_->setFocusPolicy(Qt::NoFocus);
    // Content that grows while shown (an error line, a revealed button) resizes the card.
    card_->installEventFilter(this);
    if (parent) covered_ = parent->window();
    if (covered_) covered_->installEventFilter(this);
}

void AppDialog::setCardDecoration(DecoratedBox::DecorationFn decoration) {
    card_->setDecoration(std::move(decoration));
}

void AppDialog::setInsets(const QMargins& insets) {
    insets_ = insets;
    placeCard();
}

void AppDialog::setMaxCardWidth(int width) {
    maxCardWidth_ = width;
    placeCard();
}

void AppDialog::setMinCardWidth(int width) {
    minCardWidth_ = width;
    placeCard();
}

QSize AppDialog::cardSizeFor(const QSize& windowSize) const {
    const int availableWidth = qMax(0, windowSize.width() - insets_.left() - insets_.right());
    const int availableHeight = qMax(0, windowSize.height() - insets_.top() - insets_.bottom());
    const QSize hint = card_->sizeHint();
    const int upper = qMin(maxCardWidth_, availableWidth);
    const int width = qMin(upper, qMax(hint.width(), minCardWidth_));
    int height = hint.height();
    if (card_->hasHeightForWidth()) height = card_->heightForWidth(width);
    return QSize(width, qMin(height, availableHeight));
}

QRect AppDialog::cardGeometry() const { return card_->geometry(); }

void AppDialog::placeCard() {
    const QSize size = cardSizeFor(this->size());
    card_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void AppDialog::coverWindow() {
    // A dialog shown as a layer of the window it covers (a child of it) takes the window's area.
    if (covered_ && !isWindow()) {
        setGeometry(covered_->rect());
    } else if (covered_) {
        setGeometry(QRect(covered_->mapToGlobal(QPoint(0, 0)), covered_->size()));
        if (opaque_) backdrop_ = covered_->grab();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
}

void AppDialog::setVisible(bool visible) {
    // Decided before the platform window exists: its pixel format follows the attribute.
    if (visible && isWindow() && !testAttribute(Qt::WA_WState_Created)) {
        opaque_ = !WindowBlending::translucentWindowsBlend();
        setAttribute(Qt::WA_TranslucentBackground, !opaque_);
        setAttribute(Qt::WA_NoSystemBackground, !opaque_);
    }
    // sized before the platform window exists, so it is created covering the window
    if (visible) coverWindow();
    if (visible && !isWindow()) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && !isAncestorOf(focused)) focusBefore_ = focused;
    }
    QDialog::setVisible(visible);
    if (!visible) backdrop_ = QPixmap();
    if (isWindow()) return;
    if (visible) {
        raise();
    } else if (focusBefore_ && focusBefore_->isVisible()) {
        // As a window's own dialog gives the focus back when it closes.
        focusBefore_->setFocus(Qt::OtherFocusReason);
    }
}

bool AppDialog::focusNextPrevChild(bool next) {
    if (isWindow() || !isVisible()) return QDialog::focusNextPrevChild(next);
    // A layer's window's focus chain runs on past the dialog: Tab goes round its own fields only.
    QList<QWidget*> fields;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) fields << w;
    if (fields.isEmpty()) return true;
    const qsizetype at = fields.indexOf(QApplication::focusWidget());
    const qsizetype count = fields.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    fields[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void AppDialog::showEvent(QShowEvent* event) {
    placeCard();
    QDialog::showEvent(event);
    activateWindow();
    setFocus(Qt::PopupFocusReason);
    // Typing starts in the first field, unless the dialog puts the focus elsewhere itself.
    QPointer<AppDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible() || (self->focusWidget() && self->focusWidget() != self)) return;
        for (QLineEdit* edit : self->card_->findChildren<QLineEdit*>()) {
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
                edit->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    });
}

void AppDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeCard();
}

void AppDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without blending, the window is dimmed on a picture of it taken as the dialog opened.
    if (opaque_ && isWindow()) painter.drawPixmap(0, 0, backdrop_);
    painter.fillRect(rect(), scrimColor());
    const AppThemeData& t = AppTheme::current();
    if (t.dialog.shadow.alpha() > 0) {
        const BoxDecoration d = card_->decoration();
        paintBoxShadow(painter, card_->boxRect().translated(card_->pos()), d.radii,
                       BoxShadow{t.dialog.shadow, QPointF(0, 4), 16});
    }
}

void AppDialog::mousePressEvent(QMouseEvent* event) {
    if (barrierDismissible_ && !card_->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (barrierDismissible_) reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event) {
    if (!isWindow() && covered_) {
        // A layer stays above what the window shows later (a message at its foot): dimmed and
        // out of the mouse's reach, as under a dialog of its own. What lets clicks through (the
        // theme's cross-fade) may stay above.
        if (watched == covered_ && event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child != this && child->isWidgetType()) child->installEventFilter(this);
        } else if (watched != covered_ && watched->parent() == covered_ && isVisible() &&
                   (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) &&
                   !static_cast<QWidget*>(watched)->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            raise();
        }
    }
    if (watched == covered_ && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        coverWindow();
    if (watched == card_ && event->type() == QEvent::LayoutRequest && isVisible()) placeCard();
    return QDialog::eventFilter(watched, event);
}

QHBoxLayout* AppDialog::okCancelRow() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new SecondaryButton(
        trKey("common.cancel"), [this] { reject(); }, QString(), card()));
    row->addWidget(new PrimaryButton(
        trKey("common.ok"), [this] { accept(); }, QString(), card()));
    return row;
}
