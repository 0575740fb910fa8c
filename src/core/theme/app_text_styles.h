#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

// Font families with an Arabic fallback, so Arabic text never lands in a generic font.
namespace AppFonts {
QStringList uiFamilies();    // "Inter", then "Noto Sans Arabic"
QStringList monoFamilies();  // "JetBrains Mono", then "Noto Sans Arabic"
// weight as in CSS (400 regular ... 700 bold)
QFont ui(qreal pixelSize, int weight = 400);
QFont mono(qreal pixelSize, int weight = 400);
// Every size above is multiplied by this (the large text setting).
qreal scale();
}  // namespace AppFonts

// One entry of the type scale: the font, its fixed colour (from the light set) and the
// line height as a multiple of the font size (0: the font's own).
struct AppTextStyle {
    QFont font;
    QColor color;
    qreal lineHeight = 0;
    // The text scale the font's size was made for.
    qreal scale = AppFonts::scale();

    // The same style at today's text scale, for widgets that hold a style while the
    // text size setting changes.
    AppTextStyle atCurrentScale() const;
    AppTextStyle withWeight(int weight) const;
    AppTextStyle withSize(qreal pixelSize) const;
    AppTextStyle withColor(const QColor& c) const;
    AppTextStyle withLineHeight(qreal factor) const;
    AppTextStyle withLetterSpacing(qreal spacing) const;
};

namespace AppTextStyles {
AppTextStyle caption();     // 11, 700, 1.45, +0.55
AppTextStyle bodySmall();   // 13, 400, 1.38
AppTextStyle body();        // 14, 400, 1.43
AppTextStyle title();       // 16, 600, 1.5
AppTextStyle headline();    // 20, 600, 1.4, -0.2
AppTextStyle largeTitle();  // 22, 600
AppTextStyle button();      // 14, 600, white
AppTextStyle mono();        // JetBrains Mono 13, 400, 1.54
}  // namespace AppTextStyles
