#pragma once

#include "core/widgets/painted_label.h"

// A hint that names a key ("Ctrl+↵", "Del"); highlighted in the primary colour or plain.
class KeyboardShortcutChip : public PaintedLabel {
    Q_OBJECT
public:
    explicit KeyboardShortcutChip(const QString& label, bool highlighted = false, QWidget* parent = nullptr);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool highlighted_;
};
