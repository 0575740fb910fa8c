#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <Qt>

class QAbstractScrollArea;
class QScrollArea;
class QMouseEvent;
class QWidget;

// The application's scroll behaviour: besides the wheel, trackpad and touch, content
// also scrolls when dragged with the mouse. One filter on the application serves every
// scroll area, so screens need nothing of their own. A press that does not move past
// the drag distance stays a click; text fields, sliders and item views keep their own
// dragging. Drop-downs, number fields and sliders take the wheel only while they have the
// keyboard focus; otherwise the wheel scrolls the page under them, so scrolling past one
// never changes a value.
class AppScrollBehavior : public QObject {
    Q_OBJECT
public:
    // Installs the behaviour once for the running application.
    static void install();
    // Whether the wheel over w changes w's value.
    static bool takesWheel(const QWidget* w);
    static bool isInstalled();

    bool isDragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppScrollBehavior(QObject* parent);
    bool press(QWidget* target, QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release();
    void reset();

    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> target_;
    QPoint pressGlobal_;
    quint64 pressTime_ = 0;
    int startH_ = 0;
    int startV_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
};

// A frameless scroll area whose content takes its size, scrolling only in the given
// direction (the other bar never shows).
QScrollArea* makeScrollArea(Qt::Orientation scrolls, QWidget* parent = nullptr);
