#include "features/product/presentation/widgets/product_grid.h"

#include "core/widgets/decorated_box.h"
#include "features/product/presentation/widgets/product_card_parts.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace {
constexpr int kGap = 10;
constexpr int kBottom = 8;
// Cards kept hidden beyond the page shown: a page's worth.
constexpr int kSpareCards = 20;
}  // namespace

ProductGrid::ProductGrid(ProductCardBase::Actions actions, QWidget* parent)
    : QScrollArea(parent),
      actions_(std::move(actions)),
      content_(new QWidget),
      pool_(
          [this](const ProductModel& product, const ProductCharacteristicChips::Data& chips) {
              return new ProductGridCard(product, chips, actions_, content_);
          },
          kSpareCards) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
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

bool ProductGrid::hasCardFor(const ProductModel& product) const { return pool_.has(product); }

void ProductGrid::setProducts(const ProductList& products, const ProductCharacteristicChips::Data& chips) {
    order_ = pool_.take(products, chips);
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
