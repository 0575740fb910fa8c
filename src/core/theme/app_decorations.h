#pragma once

#include "core/theme/app_text_styles.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QString>

class QPainter;
class QPainterPath;
class QRectF;
class QWidget;

struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blur = 0;
};

// Corner radii, in the order top-left, top-right, bottom-right, bottom-left.
struct CornerRadii {
    qreal topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    static CornerRadii all(qreal r) { return {r, r, r, r}; }
    static CornerRadii top(qreal r) { return {r, r, 0, 0}; }
    static CornerRadii bottom(qreal r) { return {0, 0, r, r}; }
    bool operator==(const CornerRadii&) const = default;
};

// A painted box: fill, optional border, rounded corners and shadows.
struct BoxDecoration {
    QColor fill = Qt::transparent;
    QColor border;  // invalid: no border
    qreal borderWidth = 1;
    CornerRadii radii;
    QList<BoxShadow> shadows;

    qreal radius() const { return radii.topLeft; }
    // Space the shadows need around the box.
    QMarginsF shadowExtent() const;
};

struct OutlineBorder {
    QColor color;
    qreal width = 1;
    qreal radius = 0;
};

// A complete text-field look: what AppInputField draws around its editor.
struct InputDecoration {
    QString hint;
    AppTextStyle hintStyle;
    bool dense = false;
    QMargins contentPadding;
    QColor fill;
    OutlineBorder enabledBorder;
    OutlineBorder focusedBorder;
    OutlineBorder errorBorder;
    OutlineBorder focusedErrorBorder;
    OutlineBorder disabledBorder;
    QColor errorTextColor;
    QColor supportingTextColor;
    QString prefixIcon;  // material icon names, empty for none
    QString suffixIcon;
    QColor iconColor;
    QString prefixText;
    QString supportingText;
};

// Shared box and input styles. A style given a context takes the active theme's roles;
// without one it takes the light set's values, whatever the theme.
namespace AppDecorations {

struct CardOptions {
    const QWidget* context = nullptr;
    QColor color;
    QColor borderColor;
    qreal radius = -1;
    QList<BoxShadow> boxShadow;
};
BoxDecoration card(const CardOptions& options = {});
BoxDecoration elevatedCard(const QColor& borderColor = {}, const QColor& fillColor = {});
BoxDecoration glassPanel(const QWidget* context);
BoxDecoration panel(const QWidget* context);
BoxDecoration readOnlyValueBox(const QWidget* context);
BoxDecoration tagPill(const QColor& color);
BoxDecoration iconBadge(const QColor& color);

InputDecoration inputField(const QWidget* context = nullptr, const QString& hint = {}, const QString& prefixIcon = {},
                           const QString& suffixIcon = {});
InputDecoration searchField(const QString& hint, const QWidget* context = nullptr, const QString& prefix = {},
                            const QString& suffix = {});

}  // namespace AppDecorations

QPainterPath roundedRectPath(const QRectF& rect, const CornerRadii& radii);
// Shadows, fill and border of a box filling rect (the shadows spill outside it).
void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration);
void paintBoxShadow(QPainter& painter, const QRectF& rect, const CornerRadii& radii, const BoxShadow& shadow);
