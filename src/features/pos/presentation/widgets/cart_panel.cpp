#include "features/pos/presentation/widgets/cart_panel.h"

#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/responsive.h"
#include "features/pos/presentation/widgets/checkout_widgets.h"
#include "features/pos/presentation/widgets/customer_card.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pos {

namespace {

constexpr int kQtyColumn = 104;
constexpr int kPriceColumn = 70;

// Whole units as they are, a weight to its grams.
QString unitsText(double units) { return QString::number(units, 'g', 12); }

QPushButton* qtyButton(const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(26, 26);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("posIcon", icon);
    return button;
}

}  // namespace

// ---- line ----

CartItemRow::CartItemRow(const CartItemModel& item, QWidget* parent)
    : QWidget(parent), productId_(item.product->productId), units_(item.quantity) {
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);

    auto* itemColumn = new QVBoxLayout;
    itemColumn_ = itemColumn;
    itemColumn->setSpacing(2);
    // Two lines fit most names whole; the tooltip has the rest.
    name_ = new AppLabel(item.product->name, AppTextStyles::body().withWeight(700), this);
    name_->setMaxLines(2);
    name_->setToolTipMode(AppLabel::ToolTipMode::always);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    itemColumn->addWidget(name_);
    category_ = new AppLabel(item.categoryName, AppTextStyles::bodySmall().withSize(11), this);
    category_->setVisible(!item.categoryName.isEmpty());
    itemColumn->addWidget(category_);
    remove_ = new QPushButton(trKey("pos.cart.removeItem"), this);
    remove_->setFlat(true);
    remove_->setCursor(Qt::PointingHandCursor);
    // Kept in the layout while hidden, so rows do not jump on hover.
    QSizePolicy keep = remove_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    remove_->setSizePolicy(keep);
    remove_->hide();
    itemColumn->addWidget(remove_, 0, Qt::AlignLeading);
    row->addLayout(itemColumn, 3);

    auto* qty = new QWidget(this);
    qty->setFixedWidth(kQtyColumn);
    auto* qtyRow = new QHBoxLayout(qty);
    qtyRow->setContentsMargins(0, 0, 0, 0);
    qtyRow->setSpacing(4);
    minus_ = qtyButton(QStringLiteral("remove"), qty);
    quantity_ = new QLineEdit(unitsText(item.quantity), qty);
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setFrame(false);
    quantity_->setMaxLength(9);
    quantity_->setToolTip(trKey("pos.cart.quantityTooltip"));
    plus_ = qtyButton(QStringLiteral("add"), qty);
    qtyRow->addWidget(minus_);
    qtyRow->addWidget(quantity_, 1);
    qtyRow->addWidget(plus_);
    row->addWidget(qty, 0, Qt::AlignVCenter);

    price_ = new QLabel(CurrencyFormatter::format(item.total()), this);
    price_->setFixedWidth(kPriceColumn);
    price_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(price_, 0, Qt::AlignVCenter);

    connect(quantity_, &QLineEdit::returnPressed, this, &CartItemRow::applyTypedQuantity);
    connect(quantity_, &QLineEdit::editingFinished, this, [this] {
        // Left without Enter, or refused: the line keeps its quantity.
        if (!quantity_->hasFocus()) quantity_->setText(unitsText(units_));
    });
    connect(minus_, &QPushButton::clicked, this, &CartItemRow::decrement);
    connect(plus_, &QPushButton::clicked, this, &CartItemRow::increment);
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (hovered_) Q_EMIT remove();
    });
    restyle();
    AppTheme::onChange(this, [this] { restyle(); });
}

QString CartItemRow::quantityText() const { return quantity_->text(); }

namespace {

// Whole units in any script's digits (an Arabic keyboard types ٣); 0 for anything else.
int typedUnits(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    int units = 0;
    for (const QChar c : trimmed) {
        if (!c.isDigit()) return 0;
        units = units * 10 + c.digitValue();
    }
    return units;
}

}  // namespace

void CartItemRow::applyTypedQuantity() {
    const int typed = typedUnits(quantity_->text());
    const bool ok = typed > 0;
    // Shown as it is until the cart answers: an accepted quantity rebuilds the line.
    quantity_->setText(unitsText(units_));
    if (ok && typed >= 1 && typed != units_) Q_EMIT quantityTyped(typed);
}
QString CartItemRow::priceText() const { return price_->text(); }

void CartItemRow::restyle() {
    const auto& colors = PosThemeContext::posColors(this);
    name_->setColor(ThemeColor(colors.textPrimary));
    category_->setColor(ThemeColor(colors.textMuted));
    remove_->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), colors.danger, 14));
    remove_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; font-size: 11px; "
                       "padding: 0; min-height: 0; text-align: left; }")
            .arg(css(colors.danger)));
    for (QPushButton* button : {minus_, plus_}) {
        button->setIcon(MaterialIcons::icon(button->property("posIcon").toString(), colors.textPrimary, 16));
        // The application's buttons are taller; these stay small squares.
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px; background: %2; "
                                             "min-height: 0; padding: 0; } "
                                             "QPushButton:hover { border-color: %3; }")
                                  .arg(css(colors.border), css(colors.surface), css(colors.accent)));
    }
    quantity_->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; font-weight: 600; background: transparent; border: none; "
                       "border-radius: 4px; padding: 0; min-height: 0; } "
                       "QLineEdit:focus { background: %2; border: none; padding: 0; }")
            .arg(css(colors.textPrimary), css(colors.surface)));
    price_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(css(colors.textPrimary)));
    update();
}

void CartItemRow::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    layout()->setContentsMargins(16, compact ? 4 : 10, 16, compact ? 4 : 10);
    itemColumn_->setSpacing(compact ? 0 : 2);
    name_->setMaxLines(compact ? 1 : 2);
    QSizePolicy keep = remove_->sizePolicy();
    keep.setRetainSizeWhenHidden(!compact);
    remove_->setSizePolicy(keep);
    // The category's line and the remove link take turns on one line of one height.
    const int line = compact ? std::max(category_->sizeHint().height(), remove_->sizeHint().height()) : -1;
    for (QWidget* w : {static_cast<QWidget*>(category_), static_cast<QWidget*>(remove_)}) {
        w->setMinimumHeight(compact ? line : 0);
        w->setMaximumHeight(compact ? line : QWIDGETSIZE_MAX);
    }
    showSecondLine();
}

void CartItemRow::showSecondLine() {
    remove_->setVisible(hovered_);
    category_->setVisible(compact_ ? !hovered_ : !category_->text().isEmpty());
}

void CartItemRow::setHovered(bool hovered) {
    hovered_ = hovered;
    showSecondLine();
    update();
}

void CartItemRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void CartItemRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void CartItemRow::paintEvent(QPaintEvent*) {
    if (!hovered_) return;
    QPainter painter(this);
    painter.fillRect(rect(), PosThemeContext::posColors(this).surfaceHover);
}

// ---- panel ----

CartPanel::CartPanel(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setFixedWidth(Responsive::isCompact(parent) ? 320 : 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    customer_ = new CustomerCard(trKey("pos.cart.guestCustomer"), nullptr, this);
    column->addWidget(customer_);

    auto* header = new QHBoxLayout;
    header_ = header;
    header->setContentsMargins(16, 10, 16, 8);
    header->setSpacing(8);
    auto headerLabel = [this](const char* key, Qt::Alignment alignment) {
        auto* label = new QLabel(trKey(key), this);
        label->setAlignment(alignment | Qt::AlignVCenter);
        headers_ << label;
        return label;
    };
    header->addWidget(headerLabel("pos.cart.columnItem", Qt::AlignLeading), 3);
    auto* qty = headerLabel("pos.cart.columnQty", Qt::AlignHCenter);
    qty->setFixedWidth(kQtyColumn);
    header->addWidget(qty);
    auto* price = headerLabel("pos.cart.columnPrice", Qt::AlignTrailing);
    price->setFixedWidth(kPriceColumn);
    header->addWidget(price);
    column->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    linesHost_ = new QWidget(scroll_);
    lines_ = new QVBoxLayout(linesHost_);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    lines_->addStretch(1);
    scroll_->setWidget(linesHost_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { applyReveal(); });
    column->addWidget(scroll_, 1);
    empty_ = new QLabel(trKey("pos.cart.emptyMessage"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    column->addWidget(empty_, 1);

    auto* checkout = new QVBoxLayout;
    checkout_ = checkout;
    checkout->setContentsMargins(16, 8, 16, 16);
    checkout->setSpacing(12);
    summary_ = new OrderSummary(this);
    checkout->addWidget(summary_);
    payment_ = new PaymentButtons(
        [this](PaymentMethod method) {
            if (actions_.choosePayment) actions_.choosePayment(method);
        },
        this);
    checkout->addWidget(payment_);
    complete_ = new CompleteSaleButton(
        [this](std::optional<double> tendered) {
            if (actions_.completeSale) actions_.completeSale(tendered);
        },
        this);
    connect(payment_->splitButton(), &QAbstractButton::clicked, this, [this] {
        if (actions_.splitPayment) actions_.splitPayment();
    });
    connect(payment_->printButton(), &QAbstractButton::clicked, this, [this] {
        if (actions_.printReceipt) actions_.printReceipt();
    });
    checkout->addWidget(complete_);
    column->addLayout(checkout);

    render(PosState{}, PaymentMethod::cash);
    restyle();
    AppTheme::onChange(this, [this] { restyle(); });
}

QList<CartItemRow*> CartPanel::rows() const {
    QList<CartItemRow*> rows;
    for (int i = 0; i < lines_->count(); ++i)
        if (auto* row = qobject_cast<CartItemRow*>(lines_->itemAt(i)->widget())) rows << row;
    return rows;
}

void CartPanel::render(const PosState& state, PaymentMethod paymentMethod) {
    const CartPtr& cart = state.cart;
    const bool linesChanged = cart != shownCart_ || !cart;
    if (linesChanged) {
        // The line added or changed since the last cart shown is brought into view.
        QString changed;
        if (cart && shownCart_ && cart->id == shownCart_->id) {
            for (const auto& item : cart->items) {
                const auto before = std::find_if(
                    shownCart_->items.begin(), shownCart_->items.end(),
                    [&](const CartItemModel& old) { return old.product->productId == item.product->productId; });
                if (before == shownCart_->items.end() || before->quantity != item.quantity)
                    changed = item.product->productId;
            }
        } else if (cart && !cart->items.empty()) {
            changed = cart->items.back().product->productId;
        }
        const CartPtr before = std::exchange(shownCart_, cart);
        const auto& colors = PosThemeContext::posColors(this);
        auto makeRow = [this](const CartItemModel& item) {
            auto* row = new CartItemRow(item, linesHost_);
            row->setCompact(compact_);
            const QString id = item.product->productId;
            connect(row, &CartItemRow::increment, this, [this, id] {
                if (actions_.increment) actions_.increment(id);
            });
            connect(row, &CartItemRow::decrement, this, [this, id] {
                if (actions_.decrement) actions_.decrement(id);
            });
            connect(row, &CartItemRow::remove, this, [this, id] {
                if (actions_.remove) actions_.remove(id);
            });
            connect(row, &CartItemRow::quantityTyped, this, [this, id](int quantity) {
                if (actions_.setQuantity) actions_.setQuantity(id, quantity);
            });
            return row;
        };
        auto makeDivider = [this, &colors] {
            auto* divider = new QWidget(linesHost_);
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(colors.border)));
            divider->setObjectName(QStringLiteral("cartDivider"));
            return divider;
        };
        // Shown at once rather than by the layout's queued show: the line is then placed and
        // painted with the emptied search in the next paint, not a pass of events later.
        auto place = [this](int at, QWidget* widget) {
            lines_->insertWidget(at, widget);
            widget->show();
        };
        // Later: a line's own click may be what led here.
        auto drop = [](QLayoutItem* item) {
            item->widget()->hide();
            item->widget()->deleteLater();
            delete item;
        };
        // A scan adds a line or changes one: only that line is made again, so a long cart
        // costs a scan no more than a short one. Lines that went or moved rebuild the list.
        const bool sameLines = cart && before && cart->id == before->id && cart->items.size() >= before->items.size() &&
                               std::equal(before->items.begin(), before->items.end(), cart->items.begin(),
                                          [](const CartItemModel& a, const CartItemModel& b) {
                                              return a.product->productId == b.product->productId;
                                          });
        if (sameLines) {
            const std::size_t kept = before->items.size();
            for (std::size_t i = 0; i < kept; ++i) {
                const CartItemModel& was = before->items[i];
                const CartItemModel& is = cart->items[i];
                if (was.product == is.product && was.quantity == is.quantity && was.unitPrice == is.unitPrice &&
                    was.categoryName == is.categoryName)
                    continue;
                const int at = int(2 * i);
                drop(lines_->takeAt(at));
                place(at, makeRow(is));
            }
            for (std::size_t i = kept; i < cart->items.size(); ++i) {
                int at = lines_->count() - 1;  // before the stretch
                if (i > 0) place(at++, makeDivider());
                place(at, makeRow(cart->items[i]));
            }
        } else {
            while (lines_->count() > 1) drop(lines_->takeAt(0));
            int at = 0;
            if (cart) {
                for (const auto& item : cart->items) {
                    if (at > 0) place(at++, makeDivider());
                    place(at++, makeRow(item));
                }
            }
        }
        reveal(changed);
    }
    const bool hasLines = cart && !cart->items.empty();
    scroll_->setVisible(hasLines);
    empty_->setVisible(!hasLines);
    itemCount_ = cart ? cart->totalItems() : 0;
    summary_->setTotals(cart ? cart->totals : SaleTotals{});
    payment_->setChosen(paymentMethod);
    // A sale being written stays one sale: the button waits for the write's answer.
    const bool writing = state.status == PosStatus::loading && state.actionStatus == ActionStatus::completeSale;
    complete_->setSale(cart ? cart->totals.totalAmount : 0, itemCount_, trKey("pos.cart.guestCustomer"), paymentMethod,
                       hasLines && !writing);
    payment_->splitButton()->setEnabled(hasLines && !writing);
    payment_->setReceiptReady(state.lastSale != nullptr);
    if (linesChanged && scroll_->isVisible()) {
        // The scroll area takes the lines' new height now rather than a pass of events later,
        // so the lines are painted once, in their places, with the rest of the scan.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(scroll_, &request);
        lines_->activate();
    }
}

void CartPanel::reveal(const QString& productId) {
    revealId_ = productId;
    if (revealId_.isEmpty()) return;
    // Once the layout has placed the new lines, and again when the scroll range follows.
    QTimer::singleShot(0, this, [this] { applyReveal(); });
}

void CartPanel::applyReveal() {
    if (revealId_.isEmpty()) return;
    for (CartItemRow* row : rows()) {
        if (row->productId() != revealId_) continue;
        scroll_->ensureWidgetVisible(row, 0, 0);
        return;
    }
}

void CartPanel::restyle() {
    const auto& colors = PosThemeContext::posColors(this);
    for (QLabel* label : headers_)
        label->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px; font-weight: 600;").arg(css(colors.textMuted)));
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(css(colors.textMuted)));
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    for (auto* divider : linesHost_->findChildren<QWidget*>(QStringLiteral("cartDivider")))
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(colors.border)));
    update();
}

void CartPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setCompact(height() < kCompactBelow);
}

void CartPanel::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    customer_->setCompact(compact);
    header_->setContentsMargins(16, compact ? 4 : 10, 16, compact ? 4 : 8);
    checkout_->setContentsMargins(16, compact ? 4 : 8, 16, compact ? 8 : 16);
    checkout_->setSpacing(compact ? 6 : 12);
    summary_->setCompact(compact);
    payment_->setCompact(compact);
    complete_->setCompact(compact);
    for (CartItemRow* row : rows()) row->setCompact(compact);
}

void CartPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), PosThemeContext::posColors(this).panelBackground);
}

}  // namespace pos
