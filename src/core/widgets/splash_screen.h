#pragma once

#include <QWidget>

class QVariantAnimation;

// The animated logo shown while a gate waits: the logo grows and fades in with a pulsing
// glow behind it, then a turning arc fades in below. No text.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    ~SplashScreen() override;

    // The logo's side for the current window: 80 width units, kept within 60 and 100.
    static qreal logoSide();

    qreal logoScale() const;
    qreal logoOpacity() const;
    qreal progressOpacity() const;
    qreal pulseScale() const;
    qreal progress() const { return progress_; }

    // The arc of the progress indicator on a square of side `side` at `origin`.
    static void paintArc(QPainter& painter, const QRectF& square, qreal progress, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal entrance_ = 0;  // 0..1 over 900 ms, once
    qreal pulse_ = 0;     // 0..1..0 over 1600 ms each way, repeating
    qreal progress_ = 0;  // 0..1 over 1100 ms, repeating
    QVariantAnimation* entranceController_;
    QVariantAnimation* pulseController_;
    QVariantAnimation* progressController_;
};
