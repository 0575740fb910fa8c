/*
 * Helpers that stand in for a user and a screen in widget tests. Mouse and key input is sent
 * synchronously to the given widget, so its handlers have run when the call returns. The scope
 * classes and the window change application-wide singletons in their constructors and put fixed
 * defaults back in their destructors, so they belong on the stack.
 */
#pragma once

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_scale.h"
#include "support/test_env.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace KitTest {

inline void click(QWidget* widget, QPoint pos = QPoint(-1, -1)) {
    // A negative x alone means no position was given. A 100x20 widget is then clicked at (49, 9).
    if (pos.x() < 0) pos = widget->rect().center();
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

inline void key(QWidget* widget, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Everything in one language (and reading direction) until the scope ends.
class LocaleScope {
public:
    explicit LocaleScope(const QString& code) { Localization::instance().setLocale(code); }
    // Returns to English rather than to the previous locale, so an inner scope would also end an
    // outer one's language.
    ~LocaleScope() { Localization::instance().setLocale(QStringLiteral("en")); }
};

class ThemeScope {
public:
    explicit ThemeScope(bool dark) { AppTheme::apply(dark, false); }
    ~ThemeScope() { AppTheme::apply(false, false); }
};

// A shown top-level window of the given size, which the screen scale follows.
class Window {
public:
    explicit Window(QSize size = QSize(1280, 720)) {
        widget_.resize(size);
        ScreenScale::instance().track(&widget_);
        widget_.show();
        TestEnv::flushEvents();
    }
    ~Window() {
        // Tracking must stop here, since widget_ is destroyed right after this body.
        ScreenScale::instance().track(nullptr);
        ScreenScale::instance().setWindowSize(QSize(1280, 720));
    }
    QWidget* get() { return &widget_; }
    QWidget* operator->() { return &widget_; }
    void resize(QSize size) {
        widget_.resize(size);
        TestEnv::flushEvents();
    }

private:
    QWidget widget_;
};

}  // namespace KitTest
