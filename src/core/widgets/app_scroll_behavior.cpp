#include "core/widgets/app_scroll_behavior.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

namespace {

AppScrollBehavior*& installed() {
    static AppScrollBehavior* behavior = nullptr;
    return behavior;
}

// Widgets whose own mouse dragging means something else (selecting text, moving a handle).
bool keepsItsOwnDrag(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

bool canScroll(const QAbstractScrollArea* area) {
    return area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum() ||
           area->horizontalScrollBar()->maximum() > area->horizontalScrollBar()->minimum();
}

// The innermost scroll area that can scroll, whose content holds w; none when a widget
// on the way keeps its own drag.
QAbstractScrollArea* scrollAreaFor(QWidget* w) {
    for (QWidget* current = w; current; current = current->parentWidget()) {
        if (keepsItsOwnDrag(current)) return nullptr;
        if (current->isWindow()) return nullptr;
        auto* area = qobject_cast<QAbstractScrollArea*>(current->parentWidget());
        if (area && area->viewport() == current && canScroll(area)) return area;
    }
    return nullptr;
}

// Widgets the wheel would change a value of (a scroll bar only scrolls).
bool wheelChangesValue(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

}  // namespace

AppScrollBehavior::AppScrollBehavior(QObject* parent) : QObject(parent) {}

void AppScrollBehavior::install() {
    if (installed() || !qApp) return;
    installed() = new AppScrollBehavior(qApp);
    qApp->installEventFilter(installed());
}

bool AppScrollBehavior::isInstalled() { return installed() != nullptr; }

bool AppScrollBehavior::takesWheel(const QWidget* w) {
    if (!wheelChangesValue(w)) return true;
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == w || w->isAncestorOf(focused));
}

bool AppScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        // The wheel must not hand such a widget the focus on its way to the page.
        if (auto* w = qobject_cast<QWidget*>(watched); w && wheelChangesValue(w) && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        return false;
    case QEvent::Wheel:
        if (auto* w = qobject_cast<QWidget*>(watched); w && !takesWheel(w)) {
            event->ignore();  // passed on to the parents, up to the page's scroll area
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        if (auto* w = qobject_cast<QWidget*>(watched)) return press(w, static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseMove: return pressed_ && move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return pressed_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && release();
    default: return false;
    }
}

bool AppScrollBehavior::press(QWidget* target, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    // A press travels up to the parents as copies; the first delivery decides.
    const QPoint global = event->globalPosition().toPoint();
    if (pressed_ && global == pressGlobal_ && event->timestamp() == pressTime_) return false;
    reset();
    QAbstractScrollArea* area = scrollAreaFor(target);
    if (!area) return false;
    area_ = area;
    target_ = target;
    pressGlobal_ = global;
    pressTime_ = event->timestamp();
    startH_ = area->horizontalScrollBar()->value();
    startV_ = area->verticalScrollBar()->value();
    pressed_ = true;
    return false;  // the press still reaches the widget: without a drag it is a click
}

bool AppScrollBehavior::move(QMouseEvent* event) {
    if (!area_ || !(event->buttons() & Qt::LeftButton)) {
        reset();
        return false;
    }
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal_;
    if (!dragging_) {
        if (delta.manhattanLength() < QApplication::startDragDistance()) return false;
        dragging_ = true;
        // A button pressed at the start must not fire when the drag ends on it.
        if (auto* button = qobject_cast<QAbstractButton*>(target_.data())) button->setDown(false);
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    }
    // The content follows the pointer; a right-to-left bar runs the other way.
    const int dx = area_->isRightToLeft() ? -delta.x() : delta.x();
    area_->horizontalScrollBar()->setValue(startH_ - dx);
    area_->verticalScrollBar()->setValue(startV_ - delta.y());
    return true;
}

bool AppScrollBehavior::release() {
    const bool consumed = dragging_;
    reset();
    return consumed;  // a drag that ended is not a click
}

void AppScrollBehavior::reset() {
    if (dragging_) QApplication::restoreOverrideCursor();
    pressed_ = false;
    dragging_ = false;
    area_.clear();
    target_.clear();
}

QScrollArea* makeScrollArea(Qt::Orientation scrolls, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    if (scrolls == Qt::Vertical)
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}
