#pragma once

#include <QList>
#include <QWidget>

class QScrollArea;
class QScrollBar;

// A wide table that scrolls sideways: header and rows together, at least minWidth wide and
// otherwise as wide as the space offered, under one always-present horizontal scrollbar.
// Vertical scrolling belongs to the caller. With isEmpty and an empty state, only the
// empty state shows.
class DesktopScrollableTable : public QWidget {
    Q_OBJECT
public:
    DesktopScrollableTable(QWidget* header, const QList<QWidget*>& rows, int minWidth, bool isEmpty = false,
                           QWidget* emptyState = nullptr, QWidget* parent = nullptr);

    // Null while the empty state shows.
    QScrollBar* horizontalScrollBar() const;
    QWidget* content() const { return content_; }
    bool showsEmptyState() const { return showsEmpty_; }
    int minWidth() const { return minWidth_; }

private:
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    int minWidth_;
    bool showsEmpty_ = false;
};
