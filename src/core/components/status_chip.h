#pragma once

#include "core/components/status_type.h"
#include "core/theme/app_theme.h"

#include <QWidget>

// A pill naming a status, coloured by its kind; the stock kinds and active carry a dot.
// Its sizes follow the screen scale.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QString& label, StatusType type, QWidget* parent = nullptr);

    struct Colors {
        ThemeColor background;
        ThemeColor foreground;
        bool dot = false;
    };
    static Colors colorsFor(StatusType type);

    QString label() const { return label_; }
    StatusType type() const { return type_; }
    bool hasDot() const { return colorsFor(type_).dot; }
    qreal fontPixelSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    StatusType type_;
};

// A pill in the caller's colours with a dot and the label in capitals.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(const ThemeColor& backgroundColor, const ThemeColor& foregroundColor, const ThemeColor& dotColor,
               const QString& label, QWidget* parent = nullptr);

    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor background_;
    ThemeColor foreground_;
    ThemeColor dot_;
    QString label_;
};
