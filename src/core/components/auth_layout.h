#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;
class Responsive;

// Frames for the sign-in family of screens. Each takes the screen's form as its child.

// A centred scroll view, 48 left and right and 32 above and below; the child at most 900 wide.
class DesktopAuthLayout : public QWidget {
    Q_OBJECT
public:
    explicit DesktopAuthLayout(QWidget* child, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }

private:
    QScrollArea* scroll_;
};

// The child on a raised card at most 550 wide, in a centred scroll view.
class TabletAuthLayout : public QWidget {
    Q_OBJECT
public:
    explicit TabletAuthLayout(QWidget* child, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* card() const { return card_; }

private:
    QScrollArea* scroll_;
    QWidget* card_;
};

// A centred scroll view with the child at most 400 wide.
class MobileAuthLayout : public QWidget {
    Q_OBJECT
public:
    explicit MobileAuthLayout(QWidget* child, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }

private:
    QScrollArea* scroll_;
};

// A full page in the background colour that frames its child for the window's size
// (Responsive: mobile, tablet or desktop), moving the child between frames as it changes.
class AuthLayout : public QWidget {
    Q_OBJECT
public:
    explicit AuthLayout(QWidget* child, QWidget* parent = nullptr);

    Responsive* responsive() const { return responsive_; }
    // The frame now showing: a DesktopAuthLayout, TabletAuthLayout or MobileAuthLayout.
    QWidget* frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> child_;
    Responsive* responsive_;
};
