#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace pos {

// The selling page's own colour set, beside the application's theme.
struct PosThemeColors {
    QColor accentPressed;
    QColor surfaceHover;
    QColor border;
    QColor textPrimary;
    QColor textSecondary;
    QColor danger;
    QColor onDanger;
    QColor accent;
    QColor onAccent;
    QColor surface;
    QColor panelBackground;
    QColor accentSoft;
    QColor textMuted;

    static const PosThemeColors& light();
    static const PosThemeColors& dark();

    // Every role blended linearly at t (0: this set, 1: other); no other set: this one.
    PosThemeColors lerp(const PosThemeColors* other, double t) const;

    bool operator==(const PosThemeColors&) const = default;
};

namespace PosThemeContext {
// The set of the active theme.
const PosThemeColors& posColors(const QWidget* context = nullptr);
}  // namespace PosThemeContext

// "#RRGGBB" or "rgba(r, g, b, a)" for style sheets.
QString css(const QColor& color);

}  // namespace pos
