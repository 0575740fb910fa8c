#pragma once

#include <QWidget>

class QBoxLayout;

namespace settings {

// Two parts side by side (sharing the width by their stretches, aligned at the top) when
// the row is at least `threshold` wide; narrower, the second stands below the first.
class ResponsiveRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int threshold = 720;
        int firstStretch = 3;
        int secondStretch = 2;
        int gap = 16;
        // The second part keeps its own width beside the first (a button group).
        bool secondAtNaturalWidth = false;
        // Stacked, the second part keeps its natural width at the start.
        bool stackedAtStart = false;
    };

    ResponsiveRow(QWidget* first, QWidget* second, Options options, QWidget* parent = nullptr);

    bool isSideBySide() const { return sideBySide_; }
    QWidget* first() const { return first_; }
    QWidget* second() const { return second_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    QWidget* first_;
    QWidget* second_;
    Options options_;
    QBoxLayout* layout_;
    bool sideBySide_ = false;
    bool arranged_ = false;
};

// Two controls of equal width in one row, aligned at the top.
QWidget* equalRow(QWidget* left, QWidget* right, int gap = 16);

}  // namespace settings
