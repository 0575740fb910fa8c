#include "core/widgets/responsive.h"

#include <QEvent>
#include <QStackedLayout>

WindowSizeWatcher::WindowSizeWatcher(QWidget* owner, std::function<void()> onChange)
    : QObject(owner), owner_(owner), onChange_(std::move(onChange)) {
    owner->installEventFilter(this);
    hook();
}

void WindowSizeWatcher::hook() {
    QWidget* win = owner_->window();
    if (win == window_) return;
    if (window_ && window_ != owner_) window_->removeEventFilter(this);
    window_ = win;
    if (win != owner_) win->installEventFilter(this);
}

bool WindowSizeWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_) {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
            hook();
            onChange_();
        } else if (event->type() == QEvent::Resize && window_ == owner_) {
            onChange_();
        }
    } else if (watched == window_ && event->type() == QEvent::Resize) {
        onChange_();
    }
    return QObject::eventFilter(watched, event);
}

Responsive::Responsive(QWidget* mobile, QWidget* tablet, QWidget* desktop, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    views_[0] = mobile;
    views_[1] = tablet;
    views_[2] = desktop;
    for (QWidget* view : views_) {
        if (view && stack_->indexOf(view) < 0) stack_->addWidget(view);
    }
    watchWindow();
    choose(true);
}

Responsive::Responsive(Builder mobile, Builder tablet, Builder desktop, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
    builders_[0] = std::move(mobile);
    builders_[1] = std::move(tablet);
    builders_[2] = std::move(desktop);
    watchWindow();
    choose(true);
}

QWidget* Responsive::currentView() const { return stack_->currentWidget(); }

Responsive::Kind Responsive::kindFor(const QSize& s) {
    if (s.height() < 600) return Kind::mobile;
    if (s.width() >= 1100) return Kind::desktop;
    if (s.width() >= 850) return Kind::tablet;
    return Kind::mobile;
}

bool Responsive::isCompact(const QWidget* context) { return isCompactWidth(width(context)); }

int Responsive::width(const QWidget* context) {
    if (!context) return 0;
    return context->window()->width();
}

void Responsive::watchWindow() {
    QWidget* win = window();
    if (win == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = win;
    if (win != this) win->installEventFilter(this);
}

bool Responsive::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::Resize) choose();
    return QWidget::eventFilter(watched, event);
}

bool Responsive::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        watchWindow();
        choose();
        break;
    case QEvent::Resize:
        if (window() == this) choose();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void Responsive::choose(bool force) {
    const Kind next = kindFor(window()->size());
    if (!force && started_ && next == kind_) return;
    started_ = true;
    const bool changed = next != kind_;
    kind_ = next;
    const int index = static_cast<int>(next);
    if (builders_[index]) {
        QPointer<QWidget> old = built_;
        QWidget* view = builders_[index]();
        built_ = view;
        stack_->addWidget(view);
        stack_->setCurrentWidget(view);
        if (old) {
            stack_->removeWidget(old);
            old->deleteLater();
        }
    } else if (views_[index]) {
        stack_->setCurrentWidget(views_[index]);
    }
    if (changed || force) Q_EMIT kindChanged(next);
}
