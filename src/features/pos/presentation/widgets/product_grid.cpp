#include "features/pos/presentation/widgets/product_grid.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_animation.h"
#include "core/widgets/app_button.h"
#include "core/widgets/thumbnail_cache.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"
#include "features/pos/presentation/widgets/sales_insight_card.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pos {

// ---- model ----

void PosProductListModel::setProducts(PosProductList products) {
    beginResetModel();
    products_ = products ? std::move(products) : std::make_shared<const std::vector<PosProductPtr>>();
    endResetModel();
}

PosProductPtr PosProductListModel::product(int row) const {
    if (row < 0 || row >= static_cast<int>(products_->size())) return nullptr;
    return (*products_)[static_cast<std::size_t>(row)];
}

int PosProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(products_->size());
}

QVariant PosProductListModel::data(const QModelIndex& index, int role) const {
    const auto item = product(index.row());
    if (!item) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return item->name;
    return {};
}

// ---- tile ----

ProductCard::ProductCard(PosProductListModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

QString ProductCard::stockText(double stock) { return quantityText(stock); }

QSize ProductCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return tileSize_; }

QImage ProductCard::picture(const QString& path, QSize box) const {
    ThumbnailCache& cache = ThumbnailCache::instance();
    box = ThumbnailCache::bucket(box);
    if (auto ready = cache.cached(path, box, ThumbnailCache::Source::smallCopy)) return *ready;
    // Read off the UI thread; the tile shows its icon until the picture is in.
    const QString key =
        path + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
    if (!waiting_.contains(key)) {
        QPointer<const ProductCard> self(this);
        waiting_.insert(key, cache.request(
                                 path, box,
                                 [self, key](const QImage&) {
                                     if (!self) return;
                                     self->waiting_.remove(key);
                                     Q_EMIT const_cast<ProductCard*>(self.data())->pictureArrived();
                                 },
                                 ThumbnailCache::Source::smallCopy));
    }
    return {};
}

void ProductCard::forgetWaiting() { waiting_.clear(); }

namespace {

constexpr int kTilePadding = 10;
constexpr int kPictureHeight = 64;

// The tiles' sizes follow the settings' text size, as every other text does.
int scaled(int pixelSize) { return qMax(1, qRound(pixelSize * AppFonts::scale())); }

QFont tileNameFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(scaled(13));
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont tilePriceFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(scaled(14));
    font.setBold(true);
    return font;
}

QFont tileSmallFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(scaled(11));
    return font;
}

// The name in at most two lines, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, qreal width, Qt::LayoutDirection direction) {
    QStringList lines;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        first.setLineWidth(width);
        lines << text.mid(first.textStart(), first.textLength()).trimmed();
        const QString rest = text.mid(first.textStart() + first.textLength()).trimmed();
        if (!rest.isEmpty()) lines << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}

}  // namespace

int ProductCard::tileHeight(const QFont& base) {
    const QFontMetricsF name(tileNameFont(base));
    const QFontMetricsF price(tilePriceFont(base));
    const QFontMetricsF small(tileSmallFont(base));
    const qreal content = kPictureHeight + 6 + 2 * name.height() + 2 + price.height() + 2 + small.height();
    return static_cast<int>(std::ceil(content)) + 2 * kTilePadding;
}

void ProductCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto product = model_->product(index.row());
    if (!product) return;
    const PosThemeColors& colors = PosThemeContext::posColors();
    const bool hovered = (option.state & QStyle::State_MouseOver) && !product->isOutOfStock;
    QRectF tile = QRectF(option.rect).adjusted(5, 5, -5, -5);
    if (hovered) tile.translate(0, -3);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (product->isOutOfStock) painter->setOpacity(0.5);
    if (hovered) {
        QColor shadow = colors.accent;
        shadow.setAlpha(28);
        painter->setPen(Qt::NoPen);
        painter->setBrush(shadow);
        painter->drawRoundedRect(tile.translated(0, 4).adjusted(2, 2, -2, 2), 12, 12);
    }
    const auto* view = qobject_cast<const ProductTileView*>(option.widget);
    const bool chosen = view && view->chosenRow() == index.row();
    QColor borderColor = hovered || chosen ? colors.accent : colors.border;
    if (hovered && !chosen) borderColor.setAlphaF(0.4f);
    painter->setPen(QPen(borderColor, chosen ? 2.5 : 1));
    painter->setBrush(colors.surface);
    painter->drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QRectF content = tile.adjusted(kTilePadding, kTilePadding, -kTilePadding, -kTilePadding);
    const QRectF pictureBox(content.left(), content.top(), content.width(), kPictureHeight);
    QPainterPath clip;
    clip.addRoundedRect(pictureBox, 8, 8);
    painter->save();
    painter->setClipPath(clip);
    painter->fillRect(pictureBox, colors.accentSoft);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const QImage picture = product->imageUrl && !product->imageUrl->isEmpty()
                               ? this->picture(*product->imageUrl, (pictureBox.size() * ratio).toSize())
                               : QImage();
    if (!picture.isNull()) {
        QSizeF shown = QSizeF(picture.size()) / ratio;
        if (shown.width() > pictureBox.width() || shown.height() > pictureBox.height())
            shown.scale(pictureBox.size(), Qt::KeepAspectRatio);
        const QRectF at(pictureBox.center() - QPointF(shown.width() / 2.0, shown.height() / 2.0), shown);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(at, picture);
    } else {
        MaterialIcons::paint(*painter, pictureBox, QStringLiteral("inventory_2"), AppTheme::colors().primary, 40);
    }
    painter->restore();

    if (product->isOutOfStock && !BlindCounts::instance().contains(product->productId)) {
        const QRectF badge(tile.left(), tile.top(), tile.width(), 24);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 10, 10);
        painter->fillPath(badgePath, colors.danger);
        painter->setPen(colors.onDanger);
        QFont badgeFont = option.font;
        badgeFont.setBold(true);
        badgeFont.setPixelSize(scaled(12));
        painter->setFont(badgeFont);
        painter->drawText(badge, Qt::AlignCenter, trKey("pos.product.outOfStock"));
    }

    qreal y = pictureBox.bottom() + 6;
    const QFont nameFont = tileNameFont(option.font);
    painter->setFont(nameFont);
    painter->setPen(colors.textPrimary);
    const QFontMetricsF nameMetrics(nameFont);
    // Two lines are always kept, so prices line up along a row of tiles.
    for (const QString& line : twoLines(product->name, nameFont, content.width(), option.direction)) {
        painter->drawText(QRectF(content.left(), y, content.width(), nameMetrics.height()),
                          Qt::AlignLeading | Qt::AlignVCenter, line);
        y += nameMetrics.height();
    }
    y = pictureBox.bottom() + 6 + 2 * nameMetrics.height() + 2;

    const QFont priceFont = tilePriceFont(option.font);
    painter->setFont(priceFont);
    painter->setPen(colors.accent);
    const QFontMetricsF priceMetrics(priceFont);
    painter->drawText(QRectF(content.left(), y, content.width(), priceMetrics.height()),
                      Qt::AlignLeading | Qt::AlignVCenter, CurrencyFormatter::format(product->sellingPrice));
    y += priceMetrics.height() + 2;

    const QFont smallFont = tileSmallFont(option.font);
    painter->setFont(smallFont);
    painter->setPen(colors.textMuted);
    const QFontMetricsF smallMetrics(smallFont);
    const QRectF row(content.left(), y, content.width(), smallMetrics.height());
    const QString stock = BlindCounts::instance().contains(product->productId) ? trKey("products.stockBeingCounted")
                          : product->currentStock                              ? stockText(*product->currentStock)
                                                                               : QString();
    const qreal stockWidth = smallMetrics.horizontalAdvance(stock) + 4;
    painter->drawText(
        row.adjusted(0, 0, -stockWidth, 0), Qt::AlignLeading | Qt::AlignVCenter,
        smallMetrics.elidedText(product->sku.value_or(QString()), Qt::ElideRight, row.width() - stockWidth));
    painter->drawText(row, Qt::AlignTrailing | Qt::AlignVCenter, stock);
    painter->restore();
}

// ---- tile view ----

ProductTileView::ProductTileView(PosProductListModel* model, QWidget* parent)
    : QListView(parent), model_(model), card_(new ProductCard(model, this)) {
    setModel(model_);
    setItemDelegate(card_);
    connect(card_, &ProductCard::pictureArrived, viewport(), qOverload<>(&QWidget::update));
    connect(&BlindCounts::instance(), &BlindCounts::changed, viewport(), qOverload<>(&QWidget::update));
    // The pictures of tiles another search put away are not read any more.
    connect(model_, &QAbstractItemModel::modelReset, card_, &ProductCard::forgetWaiting);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    // 16 around the grid: 11 here plus the 5 each tile leaves inside its cell.
    setViewportMargins(11, 11, 11, 11);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    // A new text size changes the tiles' height.
    AppTheme::onChange(this, [this] {
        relayout();
        viewport()->update();
    });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        const auto product = model_->product(index.row());
        if (product && !product->isOutOfStock) Q_EMIT productTapped(product);
    });
}

QRect ProductTileView::tileRect(int row) const { return visualRect(model_->index(row, 0)).adjusted(5, 5, -5, -5); }

void ProductTileView::setChosenRow(int row) {
    chosen_ = row >= 0 && row < model_->rowCount() ? row : -1;
    if (chosen_ >= 0) scrollTo(model_->index(chosen_, 0));
    viewport()->update();
}

void ProductTileView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    relayout();
}

void ProductTileView::relayout() {
    const int columns = ProductGrid::_columnsForWidth(width());
    // Cells come from the width the list lays out in: it always keeps room for a scroll
    // bar, shown or not, and wraps a row that would not fit that.
    const int layoutWidth = maximumViewportSize().width() - verticalScrollBar()->sizeHint().width();
    const int cellWidth = std::max(60, layoutWidth / columns);
    // As tall as the content, whatever the width: a wide tile does not waste a row.
    const QSize tile(cellWidth - 10, ProductCard::tileHeight(font()));
    if (columns == columns_ && gridSize() == tile + QSize(10, 10)) return;
    columns_ = columns;
    // The cell: each tile leaves 5 inside it on every side, so tiles are 10 apart.
    card_->setTileSize(tile + QSize(10, 10));
    setGridSize(tile + QSize(10, 10));
    verticalScrollBar()->setSingleStep(24);
    doItemsLayout();
}

void ProductTileView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const auto product = model_->product(indexAt(event->position().toPoint()).row());
    if (!product) {
        viewport()->unsetCursor();
    } else {
        viewport()->setCursor(product->isOutOfStock ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    }
}

void ProductTileView::leaveEvent(QEvent* event) {
    QListView::leaveEvent(event);
    viewport()->unsetCursor();
}

// ---- empty state ----

EmptySearchState::EmptySearchState(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    column->addSpacing(64 + 16);
    title_ = new QLabel(trKey("pos.product.noProductsFoundTitle"), this);
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(message_);
    setSearching(false);
    auto restyle = [this] {
        const auto& colors = PosThemeContext::posColors(this);
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.textPrimary)));
        message_->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.textSecondary)));
        update();
    };
    restyle();
    AppTheme::onChange(this, restyle);
}

void EmptySearchState::setSearching(bool searching) {
    searching_ = searching;
    message_->setText(trKey(searching ? "pos.product.tryAnotherSearch" : "pos.product.noProductsAvailable"));
    if (add_) add_->setVisible(!searching);
}

void EmptySearchState::setAddProduct(std::function<void()> addProduct) {
    if (add_ || !addProduct) return;
    add_ = new PrimaryButton(trKey("pos.product.addFirstProduct"), std::move(addProduct), QStringLiteral("add"), this);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addSpacing(8);
    column->addWidget(add_, 0, Qt::AlignHCenter);
    add_->setVisible(!searching_);
}

QString EmptySearchState::message() const { return message_->text(); }

void EmptySearchState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = PosThemeContext::posColors(this);
    const QRectF circle(width() / 2.0 - 32, title_->geometry().top() - 64 - 16, 64, 64);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.accentSoft);
    painter.drawEllipse(circle);
    MaterialIcons::paint(painter, circle, QStringLiteral("search_off"), colors.accent, 32);
}

// ---- product area ----

ProductGrid::ProductGrid(SalesInsightCard* insightCard, QWidget* parent) : QWidget(parent), insight_(insightCard) {
    insight_->setParent(this);
    stack_ = new QStackedWidget(this);
    loading_ = new AppAnimation(AppAnimation::Kind::loading, stack_);
    notFound_ = new AppAnimation(AppAnimation::Kind::notFound, stack_);
    empty_ = new EmptySearchState(stack_);
    model_ = new PosProductListModel(this);
    tiles_ = new ProductTileView(model_, stack_);
    for (QWidget* view : {static_cast<QWidget*>(loading_), static_cast<QWidget*>(notFound_),
                          static_cast<QWidget*>(empty_), static_cast<QWidget*>(tiles_)})
        stack_->addWidget(view);
    connect(tiles_, &ProductTileView::productTapped, this, &ProductGrid::productTapped);
    showCurrent();
}

int ProductGrid::_columnsForWidth(int width) {
    const int columns = static_cast<int>(std::floor((width - 32 + 10) / double(kMinimumTileWidth + 10)));
    return std::clamp(columns, 2, 8);
}

void ProductGrid::setInsightWanted(bool wanted) {
    insightWanted_ = wanted;
    place();
}

bool ProductGrid::insightShown() const { return insightWanted_ && width() >= 900; }

void ProductGrid::setCatalogueState(CatalogueState state) {
    catalogue_ = state;
    showCurrent();
}

void ProductGrid::setProducts(const PosProductList& products, const QString& query) {
    if (products == model_->products() && query == query_) return;
    query_ = query;
    if (products != model_->products()) {
        model_->setProducts(products);
        tiles_->setChosenRow(-1);
    }
    empty_->setSearching(!query.isEmpty());
    showCurrent();
}

QWidget* ProductGrid::currentView() const { return stack_->currentWidget(); }

bool ProductGrid::moveChoice(int key) {
    const int count = model_->rowCount();
    if (currentView() != tiles_ || count == 0) return false;
    const int chosen = tiles_->chosenRow();
    const int columns = std::max(1, tiles_->columns());
    int next = chosen;
    switch (key) {
    case Qt::Key_Down:
        if (chosen < 0)
            next = 0;
        else if (chosen + columns < count)
            next = chosen + columns;
        else if (chosen / columns < (count - 1) / columns)
            next = count - 1;  // the last row is short
        break;
    case Qt::Key_Up:
        if (chosen < 0) return false;
        next = chosen - columns;  // below zero: back to typing
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (chosen < 0) return false;
        // The tiles flow from the leading side.
        const bool forward = (key == Qt::Key_Right) == (tiles_->layoutDirection() == Qt::LeftToRight);
        next = std::clamp(chosen + (forward ? 1 : -1), 0, count - 1);
        break;
    }
    default: return false;
    }
    tiles_->setChosenRow(next);
    return true;
}

PosProductPtr ProductGrid::chosenProduct() const {
    if (currentView() != tiles_) return nullptr;
    return model_->product(tiles_->chosenRow());
}

void ProductGrid::showCurrent() {
    switch (catalogue_) {
    case CatalogueState::loading: stack_->setCurrentWidget(loading_); break;
    case CatalogueState::other: stack_->setCurrentWidget(notFound_); break;
    case CatalogueState::loaded:
        stack_->setCurrentWidget(model_->rowCount() > 0 ? static_cast<QWidget*>(tiles_)
                                                        : static_cast<QWidget*>(empty_));
        break;
    }
}

void ProductGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ProductGrid::place() {
    const int w = width();
    const int h = height();
    int left = 0;
    if (insightShown()) {
        const int cardWidth = std::clamp(w / 4, 230, 240);
        insight_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, cardWidth, h)));
        insight_->show();
        left = cardWidth;
    } else {
        insight_->hide();
    }
    stack_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w - left, h)));
    Q_EMIT insightPlaced();
}

}  // namespace pos
