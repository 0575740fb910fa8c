#pragma once

#include "core/widgets/looping_widget.h"

// The application's two looping illustrations, painted in the theme's colours:
// notFound (an empty box searched by a magnifying glass) and loading (three pulsing
// dots). They stand for the "Not_Found" and "loading" animation assets and run only
// while visible.
class AppAnimation : public LoopingWidget {
    Q_OBJECT
public:
    enum class Kind { notFound, loading };

    explicit AppAnimation(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // Paints the frame at time t (seconds) into rect; used by paintEvent and the gallery.
    void paintFrame(QPainter& painter, const QRectF& rect, qreal t) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintNotFound(QPainter& painter, const QRectF& rect, qreal t) const;
    void paintLoading(QPainter& painter, const QRectF& rect, qreal t) const;

    Kind kind_;
};
