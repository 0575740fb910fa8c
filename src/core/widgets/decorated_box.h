#pragma once

#include "core/theme/app_decorations.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVariantAnimation;

// A container that paints a BoxDecoration behind its layout. The decoration comes from a
// function evaluated at paint time, so it follows the theme and the hover state; a change
// of decoration can animate. Space for the shadows is kept inside the widget's margins.
class DecoratedBox : public QWidget {
    Q_OBJECT
public:
    using DecorationFn = std::function<BoxDecoration(const DecoratedBox& box)>;

    explicit DecoratedBox(DecorationFn decoration = {}, QWidget* parent = nullptr);

    void setDecoration(DecorationFn decoration);
    void setDecoration(const BoxDecoration& decoration);
    BoxDecoration decoration() const;

    // Repaints and reports when the pointer enters or leaves.
    void setHoverTracking(bool on);
    bool isHovered() const { return hovered_; }
    // Decoration changes caused by hover animate over this many milliseconds.
    void setTransitionMs(int ms) { transitionMs_ = ms; }
    // The box's rectangle inside the widget (without the shadow space).
    QRectF boxRect() const;

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    void reserveShadowSpace();

    DecorationFn decoration_;
    bool hovered_ = false;
    int transitionMs_ = 0;
    QVariantAnimation* animation_ = nullptr;
    BoxDecoration from_;
    qreal progress_ = 1.0;
    QMargins shadowMargins_;
};

// A box filling owner edge to edge and following the pointer's hover, as a list's row is.
DecoratedBox* hoverRowBox(QWidget* owner, DecoratedBox::DecorationFn decoration);

// The decoration moved from a towards b by t: colours, widths and radii blend, shadows are b's.
BoxDecoration lerpDecoration(const BoxDecoration& a, const BoxDecoration& b, qreal t);

// Lets what is behind a scroll area show through it (call after setWidget: QScrollArea
// makes its widget fill its background).
void makeScrollAreaTransparent(QScrollArea* area);

// A box drawn as a thin outline in the theme's outline colour, with rounded corners.
DecoratedBox* makeOutlinedBox(qreal radius, QWidget* parent = nullptr);
