#pragma once

#include <QString>
#include <QWidget>

#include <utility>

// A small widget that paints its one label itself (a chip, a pill, a badge) at its own
// size hint, never smaller.
class PaintedLabel : public QWidget {
    Q_OBJECT
public:
    QString label() const { return label_; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    PaintedLabel(QString label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {}

    QString label_;
};
