#include "core/documents/qr_code.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace QrCode {
namespace {
constexpr int kQuietModules = 4;
}

Matrix encode(const QByteArray& data) {
    Matrix matrix;
    if (data.isEmpty()) return matrix;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) return matrix;
    matrix.size = code->width;
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

void paint(QPainter& painter, const QRectF& square, const Matrix& matrix) {
    if (matrix.size <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, Qt::white);
    const qreal module = square.width() / (matrix.size + 2 * kQuietModules);
    QPainterPath dark;
    // One rectangle per run of dark modules in a row: a smaller file and no seams inside a run.
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size;) {
            if (!matrix.isDark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < matrix.size && matrix.isDark(end, y)) ++end;
            dark.addRect(square.left() + (x + kQuietModules) * module, square.top() + (y + kQuietModules) * module,
                         (end - x) * module, module);
            x = end;
        }
    }
    dark.setFillRule(Qt::WindingFill);
    painter.fillPath(dark, Qt::black);
    painter.restore();
}

}  // namespace QrCode
