#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Glyphs of the "Material Icons" font by icon name ("inventory_2", "close", ...).
// The font has one (filled) style: a name ending in "_outlined" takes the "_outline"
// glyph where the font has one, else the plain glyph; "_rounded" and "_sharp" take the
// plain glyph.
namespace MaterialIcons {
QString family();
// 0 for a name the font does not know.
char32_t codepoint(const QString& name);
QString glyph(const QString& name);
QFont font(qreal pixelSize);

// Draws the icon's em square centred in rect, `size` pixels wide (the rect's smaller
// side when size <= 0).
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal size = 0);
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, const QColor& color, int size = 24);
// A PNG of the icon in a per-process folder, for style sheets that want a file.
QString pngFile(const QString& name, const QColor& color, int size);
}  // namespace MaterialIcons
