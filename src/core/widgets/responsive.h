#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

class QStackedLayout;

// Calls back whenever the owner's window is resized (and once the owner is shown), also
// after the owner moves to another window.
class WindowSizeWatcher : public QObject {
    Q_OBJECT
public:
    WindowSizeWatcher(QWidget* owner, std::function<void()> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hook();

    QWidget* owner_;
    QPointer<QWidget> window_;
    std::function<void()> onChange_;
};

// Chooses between a mobile, a tablet and a desktop view by the window's size:
// lower than 600 gives mobile first; otherwise 1100 wide or more desktop, 850 or more
// tablet, else mobile. The choice follows the window as it is resized.
class Responsive : public QWidget {
    Q_OBJECT
public:
    enum class Kind { mobile, tablet, desktop };
    using Builder = std::function<QWidget*()>;

    // Three views shown one at a time (the same widget may stand for several kinds).
    Responsive(QWidget* mobile, QWidget* tablet, QWidget* desktop, QWidget* parent = nullptr);
    // Views built when their kind is chosen and deleted when it is left; a builder may
    // move one shared child into a new frame.
    Responsive(Builder mobile, Builder tablet, Builder desktop, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QWidget* currentView() const;

    static Kind kindFor(const QSize& windowSize);
    // The window is narrower than 1280 (false at exactly 1280).
    static bool isCompact(const QWidget* context);
    static bool isCompactWidth(int width) { return width < 1280; }
    // The width of the context's window.
    static int width(const QWidget* context);

Q_SIGNALS:
    void kindChanged(Responsive::Kind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void watchWindow();
    void choose(bool force = false);

    QStackedLayout* stack_;
    QWidget* views_[3] = {nullptr, nullptr, nullptr};
    Builder builders_[3];
    QPointer<QWidget> built_;
    QPointer<QWidget> watched_;
    Kind kind_ = Kind::desktop;
    bool started_ = false;
};
