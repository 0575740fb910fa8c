#pragma once

#include "core/theme/app_theme.h"

#include <QAbstractButton>

#include <functional>

namespace reports {

// A small outlined button of the report kit: optional leading icon, label, and either an
// outline in one colour or, when selected, a fill in the primary colour.
class ReportKitButton : public QAbstractButton {
    Q_OBJECT
public:
    ReportKitButton(const QString& label, const QString& icon, const ThemeColor& color, std::function<void()> onTap,
                    QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setLabel(const QString& label);
    // Border colour of an unselected button (default: the text colour).
    void setBorderColor(const ThemeColor& color);
    void setMinimumSide(int side) {
        minSide_ = side;
        updateGeometry();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString icon_;
    ThemeColor color_;
    ThemeColor border_;
    bool selected_ = false;
    bool hovered_ = false;
    int minSide_ = 32;
};

}  // namespace reports
