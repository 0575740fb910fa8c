#pragma once

#include <QAbstractButton>

#include <functional>

// A fully rounded chip that switches between the pages of a hub. Selected, it is tinted and
// outlined in the primary colour with a semi-bold label; a tap always reports, also on the
// selected chip.
class ReportSubNavChip : public QAbstractButton {
    Q_OBJECT
public:
    ReportSubNavChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setLabel(const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    bool selected_;
};
