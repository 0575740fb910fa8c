#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// Sizes given against the 390 x 844 design: w by width / 390, h by height (at least 700)
// / 844, r by the smaller factor, sp (font sizes) by the width factor. The factors follow
// the tracked main window and are recomputed when it is resized.
class ScreenScale : public QObject {
    Q_OBJECT
public:
    static constexpr int designWidth = 390;
    static constexpr int designHeight = 844;
    static constexpr int minHeight = 700;

    static ScreenScale& instance();

    // Follows this window's size from now on.
    void track(QWidget* window);
    // Sets the size directly (tests, and before a window exists).
    void setWindowSize(const QSize& size);
    QSize windowSize() const { return size_; }

    qreal widthFactor() const { return size_.width() / qreal(designWidth); }
    qreal heightFactor() const { return qMax(size_.height(), minHeight) / qreal(designHeight); }
    qreal radiusFactor() const { return qMin(widthFactor(), heightFactor()); }
    qreal textFactor() const { return radiusFactor(); }

    qreal w(qreal v) const { return v * widthFactor(); }
    qreal h(qreal v) const { return v * heightFactor(); }
    qreal r(qreal v) const { return v * radiusFactor(); }
    qreal sp(qreal v) const { return v * widthFactor(); }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScreenScale() = default;
    QSize size_{1280, 720};
    QPointer<QWidget> window_;
};

namespace Scale {
inline qreal w(qreal v) { return ScreenScale::instance().w(v); }
inline qreal h(qreal v) { return ScreenScale::instance().h(v); }
inline qreal r(qreal v) { return ScreenScale::instance().r(v); }
inline qreal sp(qreal v) { return ScreenScale::instance().sp(v); }
}  // namespace Scale
