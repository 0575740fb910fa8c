#pragma once

#include <QWidget>

// The logo tile: primary-coloured, corners of a quarter of its size, a soft shadow in the
// same colour, the logo picture inside.
class AppLogo : public QWidget {
public:
    explicit AppLogo(qreal size, QWidget* parent = nullptr);

    qreal logoSize() const { return size_; }
    void setLogoSize(qreal size);
    // Paints the tile (without the widget) into rect: the splash screen scales it.
    static void paintTile(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};
