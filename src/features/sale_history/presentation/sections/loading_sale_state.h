#pragma once

#include <QWidget>

class QVariantAnimation;

namespace sale_history {

// Placeholders in the shape of the loaded page, pulsing until the view goes.
class SalesLoadingState : public QWidget {
    Q_OBJECT
public:
    explicit SalesLoadingState(QWidget* parent = nullptr);

    qreal opacity() const { return opacity_; }
    bool isPulsing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* pulse_;
    qreal opacity_ = 0.4;
};

}  // namespace sale_history
