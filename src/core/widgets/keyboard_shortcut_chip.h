#pragma once

#include <QWidget>

// A hint that names a key ("Ctrl+↵", "Del"); highlighted in the primary colour or plain.
class KeyboardShortcutChip : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardShortcutChip(const QString& label, bool highlighted = false, QWidget* parent = nullptr);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    QString label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool highlighted_;
};
