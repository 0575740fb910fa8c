#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// A widget that repaints every frame while visible and animations are on; with them off
// it stays a still picture at the time its subclass chooses.
class LoopingWidget : public QWidget {
    Q_OBJECT
public:
    bool isRunning() const { return timer_.isActive(); }

protected:
    explicit LoopingWidget(QWidget* parent = nullptr);

    // Seconds since the widget was made, or stillAt while animations are off.
    qreal seconds(qreal stillAt) const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    QElapsedTimer clock_;
};
