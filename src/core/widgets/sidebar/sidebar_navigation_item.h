#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// One destination: icon and label when expanded, the icon alone (with a tooltip) when
// collapsed. The selected item's indicator stays on its physical left in both directions.
class SidebarNavigationItem : public QAbstractButton {
    Q_OBJECT
public:
    SidebarNavigationItem(const QString& iconAsset, const QString& label, bool selected, bool expanded,
                          QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return label_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    // Shorter, for a short window.
    void setCompact(bool compact);

    static constexpr int kHeight = 44;
    static constexpr int kCompactHeight = 38;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateToolTip();

    QString iconAsset_;
    QString label_;
    bool selected_;
    bool expanded_;
    bool compact_ = false;
    qreal selection_;  // 0..1, animated
    QVariantAnimation* animation_;
};
