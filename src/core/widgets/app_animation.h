#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// The application's two looping illustrations, painted in the theme's colours:
// notFound (an empty box searched by a magnifying glass) and loading (three pulsing
// dots). They stand for the "Not_Found" and "loading" animation assets and run only
// while visible.
class AppAnimation : public QWidget {
    Q_OBJECT
public:
    enum class Kind { notFound, loading };

    explicit AppAnimation(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    bool isRunning() const { return timer_.isActive(); }
    // Paints the frame at time t (seconds) into rect; used by paintEvent and the gallery.
    void paintFrame(QPainter& painter, const QRectF& rect, qreal t) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintNotFound(QPainter& painter, const QRectF& rect, qreal t) const;
    void paintLoading(QPainter& painter, const QRectF& rect, qreal t) const;

    Kind kind_;
    QTimer timer_;
    QElapsedTimer clock_;
};
