#pragma once

#include <QByteArray>
#include <QRectF>

#include <vector>

class QPainter;

// QR codes drawn with libqrencode: 8-bit data, error correction M, any version it needs.
namespace QrCode {

struct Matrix {
    int size = 0;  // modules on a side; 0: nothing could be encoded
    std::vector<bool> dark;
    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

Matrix encode(const QByteArray& data);
// Draws the symbol as filled squares inside `square` with the four-module margin readers
// need around it (so a PDF keeps it sharp at any zoom); white behind it.
void paint(QPainter& painter, const QRectF& square, const Matrix& matrix);

}  // namespace QrCode
