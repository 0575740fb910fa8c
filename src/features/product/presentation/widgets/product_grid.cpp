#include "features/product/presentation/widgets/product_grid.h"

#include "core/widgets/decorated_box.h"
#include "features/product/presentation/widgets/product_card_parts.h"
#include "features/product/presentation/widgets/product_grid_card.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace {
constexpr int kGap = 10;
constexpr int kBottom = 8;
}  // namespace

ProductGrid::ProductGrid(IdAction onDelete, IdAction onEdit, IdAction onView, QWidget* parent)
    : QScrollArea(parent), onDelete_(std::move(onDelete)), onEdit_(std::move(onEdit)), onView_(std::move(onView)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    content_ = new QWidget;
    setWidget(content_);
    makeScrollAreaTransparent(this);
}

int ProductGrid::columnsFor(int width) {
    if (width >= 1600) return 7;
    if (width >= 1300) return 6;
    if (width >= 1100) return 5;
    if (width >= 900) return 4;
    return 3;
}

qreal ProductGrid::aspectRatioFor(int columns) { return columns == 3 ? 1.1 : 0.8; }

bool ProductGrid::hasCardFor(const ProductModel& product) const {
    return byId_.contains(product.id) && keys_.value(product.id) == ProductCardParts::displayKey(product);
}

void ProductGrid::setProducts(const ProductList& products, const ProductCharacteristicChips::Data& chips) {
    QHash<QString, ProductGridCard*> keep;
    QHash<QString, QString> keys;
    QList<ProductGridCard*> order;
    for (const ProductModel& product : products) {
        const QString key = ProductCardParts::displayKey(product);
        ProductGridCard* card = byId_.value(product.id);
        if (card && keys_.value(product.id) == key && !keep.contains(product.id)) {
            byId_.remove(product.id);
        } else {
            const QString id = product.id;
            card = new ProductGridCard(
                product, chips,
                [this, id] {
                    if (onDelete_) onDelete_(id);
                },
                [this, id] {
                    if (onEdit_) onEdit_(id);
                },
                [this, id] {
                    if (onView_) onView_(id);
                },
                content_);
        }
        keep.insert(product.id, card);
        keys.insert(product.id, key);
        order << card;
    }
    for (ProductGridCard* stale : std::as_const(byId_)) stale->deleteLater();
    for (ProductGridCard* stale : std::as_const(byId_)) stale->hide();
    byId_ = keep;
    keys_ = keys;
    order_ = order;
    arrange();
}

void ProductGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    arrange();
}

void ProductGrid::arrange() {
    const int width = viewport()->width();
    columns_ = columnsFor(width);
    const qreal cellWidth = (width - kGap * (columns_ - 1)) / qreal(columns_);
    const int cellHeight = int(std::round(cellWidth / aspectRatioFor(columns_)));
    for (int i = 0; i < order_.size(); ++i) {
        const int r = i / columns_;
        const int c = i % columns_;
        const int x0 = int(std::round(c * (cellWidth + kGap)));
        const int x1 = int(std::round(c * (cellWidth + kGap) + cellWidth));
        QRect cell(x0, r * (cellHeight + kGap), x1 - x0, cellHeight);
        if (layoutDirection() == Qt::RightToLeft) cell.moveLeft(width - cell.right() - 1);
        order_[i]->setGeometry(cell);
        order_[i]->show();
    }
    const int rows = (int(order_.size()) + columns_ - 1) / columns_;
    content_->resize(width, rows > 0 ? rows * cellHeight + (rows - 1) * kGap + kBottom : 0);
}
