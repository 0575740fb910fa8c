#include "features/settings/presentation/sections/responsive_row.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace settings {

ResponsiveRow::ResponsiveRow(QWidget* first, QWidget* second, Options options, QWidget* parent)
    : QWidget(parent),
      first_(first),
      second_(second),
      options_(options),
      layout_(new QBoxLayout(QBoxLayout::TopToBottom, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(options_.gap);
    arrange(false);
}

void ResponsiveRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= options_.threshold;
    if (wide != sideBySide_ || !arranged_) arrange(wide);
}

void ResponsiveRow::arrange(bool sideBySide) {
    sideBySide_ = sideBySide;
    arranged_ = true;
    while (layout_->count() > 0) delete layout_->takeAt(0);
    if (sideBySide) {
        layout_->setDirection(QBoxLayout::LeftToRight);
        layout_->addWidget(first_, options_.firstStretch, Qt::AlignTop);
        if (options_.secondAtNaturalWidth)
            layout_->addWidget(second_, 0, Qt::AlignTop | Qt::AlignTrailing);
        else
            layout_->addWidget(second_, options_.secondStretch, Qt::AlignTop);
    } else {
        layout_->setDirection(QBoxLayout::TopToBottom);
        layout_->addWidget(first_);
        if (options_.stackedAtStart)
            layout_->addWidget(second_, 0, Qt::AlignLeading);
        else
            layout_->addWidget(second_);
    }
}

QWidget* equalRow(QWidget* left, QWidget* right, int gap) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    layout->addWidget(left, 1, Qt::AlignTop);
    layout->addWidget(right, 1, Qt::AlignTop);
    return row;
}

}  // namespace settings
