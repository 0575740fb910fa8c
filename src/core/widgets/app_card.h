#pragma once

#include "core/widgets/decorated_box.h"

// A surface card that outlines itself in the primary colour while the pointer is over it.
// It does not react to clicks itself; its child does.
class AppCard : public DecoratedBox {
    Q_OBJECT
public:
    explicit AppCard(QWidget* child = nullptr, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

private:
    QWidget* child_ = nullptr;
};
