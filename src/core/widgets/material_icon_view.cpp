#include "core/widgets/material_icon_view.h"

#include "core/theme/material_icons.h"

#include <QPainter>

MaterialIconView::MaterialIconView(const QString& name, int size, const ThemeColor& color, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), color_(color) {
    setFixedSize(size, size);
}

void MaterialIconView::setIcon(const QString& name) {
    name_ = name;
    update();
}

void MaterialIconView::setColor(const ThemeColor& color) {
    color_ = color;
    update();
}

void MaterialIconView::setIconSize(int size) {
    size_ = size;
    setFixedSize(size, size);
    update();
}

void MaterialIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MaterialIcons::paint(painter, rect(), name_, color_.resolve(), size_);
}
