#pragma once

#include "core/format/status_type.h"
#include "core/theme/app_theme.h"

#include "core/widgets/painted_label.h"

// A pill naming a status, coloured by its kind; the stock kinds and active carry a dot.
// Its sizes follow the screen scale.
class StatusChip : public PaintedLabel {
    Q_OBJECT
public:
    StatusChip(const QString& label, StatusType type, QWidget* parent = nullptr);

    struct Colors {
        ThemeColor background;
        ThemeColor foreground;
        bool dot = false;
    };
    static Colors colorsFor(StatusType type);

    StatusType type() const { return type_; }
    // Another status in the same chip (a card shown again for another item).
    void setStatus(const QString& label, StatusType type);
    bool hasDot() const { return colorsFor(type_).dot; }
    qreal fontPixelSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize measure(qreal pixels) const;

    StatusType type_;
    // The last size worked out, for label and font size: a card's layout asks for it often.
    mutable QSize hint_;
    mutable QString hintLabel_;
    mutable qreal hintPixels_ = 0;
    mutable bool hintDot_ = false;
};

// A pill in the caller's colours with a dot and the label in capitals.
class StatusPill : public PaintedLabel {
    Q_OBJECT
public:
    StatusPill(const ThemeColor& backgroundColor, const ThemeColor& foregroundColor, const ThemeColor& dotColor,
               const QString& label, QWidget* parent = nullptr);

    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor background_;
    ThemeColor foreground_;
    ThemeColor dot_;
};
