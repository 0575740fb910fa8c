#include "core/widgets/desktop_scrollable_table.h"

#include "core/widgets/decorated_box.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// As tall as its content plus the scrollbar, so the caller's vertical layout sees the table.
class HorizontalScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const QWidget* w = widget();
        const int contentHeight = w ? w->sizeHint().height() : 0;
        const int bar = horizontalScrollBar()->sizeHint().height();
        return QSize(w ? w->minimumWidth() : 0, contentHeight + bar);
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
};

}  // namespace

DesktopScrollableTable::DesktopScrollableTable(QWidget* header, const QList<QWidget*>& rows, int minWidth, bool isEmpty,
                                               QWidget* emptyState, QWidget* parent)
    : QWidget(parent), minWidth_(minWidth) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (isEmpty && emptyState) {
        showsEmpty_ = true;
        outer->addWidget(emptyState);
        // the table's parts are not shown; they still belong to this widget
        if (header) {
            header->setParent(this);
            header->hide();
        }
        for (QWidget* row : rows) {
            row->setParent(this);
            row->hide();
        }
        return;
    }
    scroll_ = new HorizontalScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content_ = new QWidget;
    content_->setMinimumWidth(minWidth);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (header) column->addWidget(header);
    for (QWidget* row : rows) column->addWidget(row);
    scroll_->setWidget(content_);
    makeScrollAreaTransparent(scroll_);
    outer->addWidget(scroll_);
}

QScrollBar* DesktopScrollableTable::horizontalScrollBar() const {
    return scroll_ ? scroll_->horizontalScrollBar() : nullptr;
}
