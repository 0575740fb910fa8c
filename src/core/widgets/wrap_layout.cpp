#include "core/widgets/wrap_layout.h"

#include <QStyle>
#include <QWidget>

WrapLayout::WrapLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    // all items on one run
    int width = 0, height = 0, visible = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        width += s.width();
        height = qMax(height, s.height());
        ++visible;
    }
    if (visible > 1) width += spacing_ * (visible - 1);
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int WrapLayout::doLayout(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    struct Run {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Run> runs;
    Run current;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        QSize s = item->sizeHint();
        s.setWidth(qMin(s.width(), qMax(area.width(), item->minimumSize().width())));
        const int needed = current.items.isEmpty() ? s.width() : current.width + spacing_ + s.width();
        if (!current.items.isEmpty() && needed > area.width()) {
            runs.append(current);
            current = Run();
        }
        current.width = current.items.isEmpty() ? s.width() : current.width + spacing_ + s.width();
        current.height = qMax(current.height, s.height());
        current.items.append(item);
    }
    if (!current.items.isEmpty()) runs.append(current);
    runs_ = static_cast<int>(runs.size());

    const QWidget* parent = parentWidget();
    const Qt::LayoutDirection direction = parent ? parent->layoutDirection() : Qt::LeftToRight;
    int y = area.top();
    for (int r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        if (r > 0) y += runSpacing_;
        if (apply) {
            int offset = 0;
            if (runAlignment_ & Qt::AlignHCenter) {
                offset = (area.width() - run.width) / 2;
            } else if (runAlignment_ & (Qt::AlignTrailing | Qt::AlignRight)) {
                offset = area.width() - run.width;
            }
            int x = area.left() + qMax(0, offset);
            for (QLayoutItem* item : run.items) {
                QSize s = item->sizeHint();
                s.setWidth(qMin(s.width(), qMax(area.width(), item->minimumSize().width())));
                if (item->hasHeightForWidth()) s.setHeight(item->heightForWidth(s.width()));
                QRect logical(x, y + (run.height - s.height()) / 2, s.width(), s.height());
                item->setGeometry(QStyle::visualRect(direction, rect, logical));
                x += s.width() + spacing_;
            }
        }
        y += run.height;
    }
    return y - area.top() + m.top() + m.bottom();
}
