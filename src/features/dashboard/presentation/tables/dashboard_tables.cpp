#include "features/dashboard/presentation/tables/dashboard_tables.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/format/record_number.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/desktop_scrollable_table.h"
#include "features/dashboard/presentation/theme/dashboard_theme_colors.h"
#include "features/dashboard/presentation/widgets/dashboard_components.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace dashboard {

QString topSellerRevenueLabel() {
    const EffectiveSettingsValues& settings = EffectiveSettings::current();
    return trKey(settings.taxEnabled && settings.pricesIncludeTax ? "dashboard.topSelling.colRevenueInclVat"
                                                                  : "dashboard.topSelling.colRevenueExclVat");
}

LowStockStatus lowStockStatus(long long currentStock, long long) {
    if (currentStock == 0) return LowStockStatus::outOfStock;
    if (currentStock <= EffectiveSettings::current().criticalStockThreshold) return LowStockStatus::critical;
    return LowStockStatus::warning;
}

namespace {

constexpr int kSidePadding = 16;

struct Column {
    QWidget* widget;
    int width;    // fixed width, or 0 for a share of the rest
    int stretch;  // parts of the rest
};

QHBoxLayout* cellsLayout(QWidget* row, const QList<Column>& columns) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    layout->setSpacing(0);
    for (const Column& column : columns) {
        if (column.width > 0)
            column.widget->setFixedWidth(column.width);
        else
            column.widget->setMinimumWidth(0);
        layout->addWidget(column.widget, column.stretch);
    }
    return layout;
}

// The header row: surface-container-low with a bottom border.
class HeaderRow : public QWidget {
public:
    HeaderRow() { setFixedHeight(36); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeColors& colors = AppTheme::colors();
        QPainter painter(this);
        painter.fillRect(rect(), colors.surfaceContainerLow);
        painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
    }
};

AppLabel* headerText(const QString& text, bool upper, Qt::Alignment alignment = Qt::AlignLeading) {
    auto* label = new AppLabel(upper ? text.toUpper() : text, DashboardText::labelSmall());
    label->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    label->setAlignment(alignment);
    if (!upper) label->setToolTipMode(AppLabel::ToolTipMode::always);
    return label;
}

AppLabel* cellText(const QString& text, const AppTextStyle& style, Qt::Alignment alignment = Qt::AlignLeading,
                   const ThemeColor& color = ThemeColor(&AppThemeColors::onSurface), bool tooltip = false) {
    auto* label = new AppLabel(text, style);
    label->setColor(color);
    label->setAlignment(alignment);
    if (tooltip) label->setToolTipMode(AppLabel::ToolTipMode::always);
    return label;
}

QWidget* maskedMoney(double amount, const AppTextStyle& style, bool tooltip = false) {
    AppLabel* value = cellText(CurrencyFormatter::format(amount), style, Qt::AlignTrailing,
                               ThemeColor(&AppThemeColors::onSurface), tooltip);
    AppTextStyle mask = style;
    mask.color = AppTheme::colors().onSurfaceVariant;
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(new AdminProtectedValue(value, QStringLiteral("••••••"), mask, Qt::AlignTrailing));
    column->addStretch(1);
    return cell;
}

QWidget* padded(QWidget* child, int leading) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(leading, 0, 0, 0);
    layout->addWidget(child);
    return cell;
}

AppTextStyle monoStyle(qreal size = 12) { return AppTextStyles::mono().withSize(size); }

// SectionHeader inside the card's padding, the table, then a 4 gap.
QWidget* sectionFrame(QWidget* header, QWidget* table) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    auto* headerBox = new QWidget;
    auto* headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(20, 16, 12, 16);
    headerLayout->addWidget(header);
    column->addWidget(headerBox);
    column->addWidget(table);
    return new DashboardCard(body, 0);
}

// The section's column; none while its first answer is out, a loading card stands there then.
QVBoxLayout* sectionColumn(QWidget* section, bool loadingFirst, int loadingHeight) {
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!loadingFirst) return layout;
    layout->addWidget(new LoadingCard(loadingHeight));
    return nullptr;
}

// Antialiased and without an outline: the bars and dots here are filled shapes only.
void fillShapes(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
}

QWidget* dotsButton(const QString& tooltip, std::function<void()> onPressed) {
    auto* button = new AppIconButton(QStringLiteral("more_horiz"), 20, ThemeColor(&AppThemeColors::onSurfaceVariant));
    button->setPadding(6);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QAbstractButton::clicked, button, [fn = std::move(onPressed)] {
        if (fn) fn();
    });
    return button;
}

// A rank badge, the name and the SKU under it.
QWidget* productCell(int rank, const TopSellingProductRef& product) {
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(12);
    auto* badge = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration box;
        box.border = AppTheme::colors().outlineVariant;
        box.radii = CornerRadii::all(8);
        return box;
    });
    badge->setFixedSize(32, 32);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(
        cellText(QString::number(rank), DashboardText::titleSmall().withWeight(700), Qt::AlignHCenter));
    row->addWidget(badge);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(cellText(product.name, DashboardText::titleSmall().withSize(13)));
    names->addWidget(cellText(trKey("dashboard.topSelling.skuLabel", {{QStringLiteral("sku"), product.sku}}),
                              monoStyle(10), Qt::AlignLeading, ThemeColor(&AppThemeColors::onSurfaceVariant)));
    row->addLayout(names, 1);
    return cell;
}

class PerformanceBar : public QWidget {
public:
    explicit PerformanceBar(double performance) : share_(std::clamp(performance, 0.0, 1.0)) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeColors& colors = AppTheme::colors();
        QPainter painter(this);
        fillShapes(painter);
        painter.setBrush(colors.surfaceContainerHighest);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        const double filled = share_ * width();
        if (filled <= 0) return;
        const double x = layoutDirection() == Qt::RightToLeft ? width() - filled : 0;
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(QRectF(x, 0, filled, height()), 3, 3);
    }

private:
    double share_;
};

QWidget* performanceCell(double performance) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(24, 0, 0, 0);
    // The bar shows the product's share of the best revenue: hidden with the other figures.
    AppTextStyle mask = DashboardText::labelSmall();
    mask.color = AppTheme::colors().onSurfaceVariant;
    layout->addWidget(new AdminProtectedValue(new PerformanceBar(performance), AdminProtection::mask(), mask), 1,
                      Qt::AlignVCenter);
    return cell;
}

class StatusDot : public QWidget {
public:
    explicit StatusDot(SaleStatus status) : status_(status) {
        setFixedSize(8, 8);
        setToolTip(trKey(status == SaleStatus::completed  ? "sales.statusCompleted"
                         : status == SaleStatus::refunded ? "sales.statusRefunded"
                                                          : "sales.statusCancelled"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeColors& colors = AppTheme::colors();
        QPainter painter(this);
        fillShapes(painter);
        painter.setBrush(status_ == SaleStatus::completed  ? colors.success
                         : status_ == SaleStatus::refunded ? colors.warning
                                                           : colors.error);
        painter.drawEllipse(QRectF(0, 0, 8, 8));
    }

private:
    SaleStatus status_;
};

QWidget* centred(QWidget* child) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return cell;
}

QWidget* stockEntryChip(StockEntryStatus status) {
    const DashboardThemeColors& tints = dashboardColors();
    const AppThemeColors& colors = AppTheme::colors();
    switch (status) {
    case StockEntryStatus::inTransit:
        return new DashboardChip(trKey("dashboard.stockEntries.statusInTransit"), tints.secondaryTint, colors.primary,
                                 6);
    case StockEntryStatus::pending:
        return new DashboardChip(trKey("dashboard.stockEntries.statusPending"), tints.warningTint, tints.warningAccent,
                                 6);
    case StockEntryStatus::cancelled:
        return new DashboardChip(trKey("dashboard.stockEntries.statusCancelled"), tints.errorTint, colors.error, 6);
    case StockEntryStatus::received: break;
    }
    return new DashboardChip(trKey("dashboard.stockEntries.statusReceived"), tints.successTint, colors.success, 6);
}

}  // namespace

TableRow::TableRow(int height, std::function<void()> onTap, QColor tint, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), tint_(tint) {
    setFixedHeight(height);
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
}

bool TableRow::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QWidget::event(event);
}

void TableRow::paintEvent(QPaintEvent*) {
    const AppThemeColors& colors = AppTheme::colors();
    QPainter painter(this);
    if (tint_.isValid()) painter.fillRect(rect(), tint_);
    if (onTap_ && underMouse()) painter.fillRect(rect(), colors.tableRowHover);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
}

void TableRow::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const auto tap = onTap_;  // the tap may rebuild the page and delete this row
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

TopSellingSection::TopSellingSection(const QList<TopSellingProductRef>& products, bool loading,
                                     std::function<void()> onViewAll, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* layout = sectionColumn(this, loading && products.isEmpty(), 260);
    if (!layout) return;
    auto* header = new HeaderRow;
    cellsLayout(header, {{headerText(trKey("dashboard.topSelling.colProduct"), true), 0, 3},
                         {headerText(trKey("dashboard.topSelling.colUnitsSold"), true, Qt::AlignTrailing), 100, 0},
                         {headerText(topSellerRevenueLabel(), true, Qt::AlignTrailing), 120, 0},
                         {padded(headerText(trKey("dashboard.topSelling.colPerformance"), true), 24), 0, 2}});
    QList<QWidget*> rows;
    for (const TopSellingProductRef& product : products.mid(0, 5)) {
        auto* row = new TableRow(52);
        cellsLayout(row, {{productCell(int(rows.size()) + 1, product), 0, 3},
                          {cellText(QString::number(product.unitsSold), monoStyle(13), Qt::AlignTrailing), 100, 0},
                          {maskedMoney(product.revenue, DashboardText::titleSmall().withSize(13)), 120, 0},
                          {performanceCell(product.performance), 0, 2}});
        rows << row;
    }
    rows_ = int(rows.size());
    table_ = new DesktopScrollableTable(header, rows, 550, products.isEmpty(),
                                        new EmptyState(trKey("dashboard.topSelling.emptyMessage"), "bar_chart"));
    table_->setObjectName(QStringLiteral("topSellingTable"));
    auto* viewAll = new DashboardTextButton(trKey("dashboard.topSelling.viewAll"), ThemeColor(&AppThemeColors::primary),
                                            std::move(onViewAll));
    layout->addWidget(sectionFrame(new SectionHeader(trKey("dashboard.topSelling.title"), viewAll), table_));
}

LowStockRows::LowStockRows(LowStockList products, std::function<void(const LowStockProductRef&)> onRestock,
                           QWidget* parent)
    : QWidget(parent), products_(std::move(products)), onRestock_(std::move(onRestock)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::min<qsizetype>(products_.size() * kRowHeight, QWIDGETSIZE_MAX)));
}

QSize LowStockRows::sizeHint() const { return {650, height()}; }

QList<QPair<int, int>> LowStockRows::columns() const {
    const int product = std::max(0, width() - 2 * kSidePadding - 420);
    const int widths[] = {product, 100, 100, 120, 100};
    QList<QPair<int, int>> result;
    int x = kSidePadding;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int w : widths) {
        result.append({rtl ? width() - x - w : x, w});
        x += w;
    }
    return result;
}

QRect LowStockRows::restockRect(qsizetype row) const {
    const auto column = columns()[4];
    return QRect(column.first, int(row) * kRowHeight + 10, column.second, kRowHeight - 20);
}

qsizetype LowStockRows::rowAt(const QPoint& point) const {
    const qsizetype row = point.y() / kRowHeight;
    return point.y() >= 0 && row < products_.size() ? row : -1;
}

void LowStockRows::paintEvent(QPaintEvent* event) {
    const AppThemeColors& colors = AppTheme::colors();
    const DashboardThemeColors& tints = dashboardColors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto cols = columns();
    const QFont nameFont = DashboardText::titleSmall().withSize(13).font;
    const QFont numberFont = monoStyle(13).font;
    const QFont chipFont = DashboardText::labelSmall().withWeight(700).font;
    const QFont buttonFont = DashboardText::titleSmall().withSize(13).font;
    // Only the rows in view: the list may hold thousands.
    const qsizetype first = std::max(0, event->rect().top() / kRowHeight);
    const qsizetype last = std::min<qsizetype>(products_.size() - 1, event->rect().bottom() / kRowHeight);
    for (qsizetype i = first; i <= last; ++i) {
        const LowStockProductRef& product = products_[i];
        const QRect row(0, int(i) * kRowHeight, width(), kRowHeight);
        const LowStockStatus status = lowStockStatus(product.currentStock, product.minStock);
        if (status != LowStockStatus::warning) painter.fillRect(row, withOpacity(tints.errorTint, 0.08));
        painter.fillRect(QRect(0, row.bottom(), width(), 1), colors.outlineVariant);

        auto cell = [&](int c) { return QRect(cols[c].first, row.top(), cols[c].second, kRowHeight); };
        painter.setFont(nameFont);
        painter.setPen(colors.onSurface);
        const QRect name = cell(0).adjusted(0, 0, -8, 0);
        painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeading,
                         QFontMetrics(nameFont).elidedText(product.name, Qt::ElideRight, name.width()));
        painter.setFont(numberFont);
        painter.drawText(cell(1), Qt::AlignCenter, QString::number(product.currentStock));
        painter.drawText(cell(2), Qt::AlignCenter, QString::number(product.minStock));

        const QString chip = trKey(status == LowStockStatus::critical  ? "dashboard.lowStock.statusCritical"
                                   : status == LowStockStatus::warning ? "dashboard.lowStock.statusWarning"
                                                                       : "dashboard.lowStock.statusOutOfStock");
        const QColor chipFill = status == LowStockStatus::warning ? tints.warningTint : tints.errorTint;
        const QColor chipText = status == LowStockStatus::warning ? tints.warningAccent : colors.error;
        const int chipWidth = std::min(cols[3].second - 8, QFontMetrics(chipFont).horizontalAdvance(chip) + 20);
        const QRect chipCell = cell(3);
        const QRect chipBox(layoutDirection() == Qt::RightToLeft ? chipCell.right() - chipWidth : chipCell.left(),
                            row.top() + (kRowHeight - 24) / 2, chipWidth, 24);
        painter.setPen(Qt::NoPen);
        painter.setBrush(chipFill);
        painter.drawRoundedRect(chipBox, 12, 12);
        painter.setFont(chipFont);
        painter.setPen(chipText);
        painter.drawText(chipBox, Qt::AlignCenter,
                         QFontMetrics(chipFont).elidedText(chip, Qt::ElideRight, chipBox.width() - 12));

        const QRect button = restockRect(i);
        if (i == hoveredButton_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(colors.primary, 0.08));
            painter.drawRoundedRect(button, 8, 8);
        }
        painter.setFont(buttonFont);
        painter.setPen(colors.primary);
        painter.drawText(button, Qt::AlignCenter,
                         QFontMetrics(buttonFont)
                             .elidedText(trKey("dashboard.lowStock.restockNow"), Qt::ElideRight, button.width() - 4));
    }
}

void LowStockRows::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const qsizetype row = rowAt(point);
    const qsizetype hovered = row >= 0 && restockRect(row).contains(point) ? row : -1;
    if (hovered != hoveredButton_) {
        const qsizetype old = hoveredButton_;
        hoveredButton_ = hovered;
        if (old >= 0) update(restockRect(old));
        if (hovered >= 0) update(restockRect(hovered));
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void LowStockRows::leaveEvent(QEvent* event) {
    if (hoveredButton_ >= 0) update(restockRect(hoveredButton_));
    hoveredButton_ = -1;
    unsetCursor();
    QWidget::leaveEvent(event);
}

void LowStockRows::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const qsizetype row = rowAt(point);
    if (event->button() == Qt::LeftButton && row >= 0 && restockRect(row).contains(point) && onRestock_) {
        const auto restock = onRestock_;  // restocking leaves the page, deleting this widget
        const LowStockProductRef product = products_[row];
        restock(product);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool LowStockRows::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype row = rowAt(help->pos());
        const auto name = columns()[0];
        if (row >= 0 && help->pos().x() >= name.first && help->pos().x() < name.first + name.second) {
            QToolTip::showText(help->globalPos(), products_[row].name, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

LowStockSection::LowStockSection(const LowStockList& products, bool loading,
                                 std::function<void(const LowStockProductRef&)> onRestock, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* layout = sectionColumn(this, loading && products.isEmpty(), 200);
    if (!layout) return;
    auto* header = new HeaderRow;
    cellsLayout(header, {{headerText(trKey("dashboard.lowStock.colProduct"), true), 0, 1},
                         {headerText(trKey("dashboard.lowStock.colCurrent"), true, Qt::AlignHCenter), 100, 0},
                         {headerText(trKey("dashboard.lowStock.colMinimum"), true, Qt::AlignHCenter), 100, 0},
                         {new QWidget, 120, 0},
                         {new QWidget, 100, 0}});
    rows_ = new LowStockRows(products, std::move(onRestock));
    table_ = new DesktopScrollableTable(header, {rows_}, 650, products.isEmpty(),
                                        new EmptyState(trKey("dashboard.lowStock.emptyMessage"), "check_circle"));
    table_->setObjectName(QStringLiteral("lowStockTable"));
    QWidget* badge = nullptr;
    if (!products.isEmpty()) {
        badge = new DashboardChip(trPlural("dashboard.lowStock.actionItems", products.size()),
                                  dashboardColors(this).errorTint, AppTheme::colors().error, 20);
    }
    layout->addWidget(
        sectionFrame(new SectionHeader(trKey("dashboard.lowStock.title"), badge, QStringLiteral("notifications_active"),
                                       ThemeColor(&AppThemeColors::error)),
                     table_));
}

void RecentRowsSection::mountTable(QVBoxLayout* layout, QWidget* header, int minWidth, const Texts& texts,
                                   std::function<void()> onMore) {
    const QList<QWidget*> rows(rows_.cbegin(), rows_.cend());
    table_ = new DesktopScrollableTable(header, rows, minWidth, rows.isEmpty(),
                                        new EmptyState(trKey(texts.emptyMessageKey), texts.emptyIcon));
    table_->setObjectName(QString::fromLatin1(texts.tableName));
    layout->addWidget(sectionFrame(
        new SectionHeader(trKey(texts.titleKey), dotsButton(trKey(texts.openAllKey), std::move(onMore))), table_));
}

RecentSalesSection::RecentSalesSection(const QList<RecentSaleRef>& sales, bool loading,
                                       std::function<void(const RecentSaleRef&)> onSelect, std::function<void()> onMore,
                                       QWidget* parent)
    : RecentRowsSection(parent) {
    QVBoxLayout* layout = sectionColumn(this, loading && sales.isEmpty(), 300);
    if (!layout) return;
    auto* header = new HeaderRow;
    cellsLayout(header, {{headerText(trKey("dashboard.recentSales.colSaleId"), false), 100, 0},
                         {headerText(trKey("dashboard.recentSales.colDate"), false), 0, 1},
                         {headerText(trKey("dashboard.recentSales.colCashier"), false), 0, 1},
                         {headerText(trKey("dashboard.recentSales.colAmount"), false, Qt::AlignTrailing), 110, 0},
                         {headerText(trKey("dashboard.recentSales.colStatus"), false, Qt::AlignHCenter), 60, 0}});
    for (const RecentSaleRef& sale : sales.mid(0, 8)) {
        auto* row = new TableRow(48, [onSelect, sale] { onSelect(sale); });
        const ThemeColor muted(&AppThemeColors::onSurfaceVariant);
        cellsLayout(row, {{cellText(RecordNumber::shown(sale.saleId, sale.number), monoStyle(12), Qt::AlignLeading,
                                    ThemeColor(&AppThemeColors::onSurface), true),
                           100, 0},
                          {cellText(DateTimeFormat::dateTime(sale.createdAt), DashboardText::bodySmall(),
                                    Qt::AlignLeading, muted, true),
                           0, 1},
                          {cellText(Cashier::shown(sale.cashierName), DashboardText::bodySmall(), Qt::AlignLeading,
                                    ThemeColor(&AppThemeColors::onSurface), true),
                           0, 1},
                          {maskedMoney(sale.totalAmount, DashboardText::titleSmall().withSize(13), true), 110, 0},
                          {centred(new StatusDot(sale.status)), 60, 0}});
        rows_ << row;
    }
    mountTable(layout, header, 550,
               {"dashboard.recentSales.emptyMessage", "receipt", "recentSalesTable", "dashboard.recentSales.title",
                "dashboard.recentSales.openHistory"},
               std::move(onMore));
}

RecentStockEntriesSection::RecentStockEntriesSection(const QList<RecentStockEntryRef>& entries, bool loading,
                                                     std::function<void(const RecentStockEntryRef&)> onSelect,
                                                     std::function<void()> onMore, QWidget* parent)
    : RecentRowsSection(parent) {
    QVBoxLayout* layout = sectionColumn(this, loading && entries.isEmpty(), 300);
    if (!layout) return;
    auto* header = new HeaderRow;
    cellsLayout(header, {{headerText(trKey("dashboard.stockEntries.colReceiptId"), false), 0, 1},
                         {headerText(trKey("dashboard.stockEntries.colSupplier"), false), 0, 1},
                         {headerText(trKey("dashboard.stockEntries.colTotalCost"), false, Qt::AlignTrailing), 0, 1},
                         {headerText(trKey("dashboard.stockEntries.colStatus"), false, Qt::AlignHCenter), 0, 1}});
    for (const RecentStockEntryRef& entry : entries.mid(0, 8)) {
        auto* row = new TableRow(48, [onSelect, entry] { onSelect(entry); });
        cellsLayout(row,
                    {{cellText(RecordNumber::shown(entry.stockEntryId, entry.number), monoStyle(12), Qt::AlignLeading,
                               ThemeColor(&AppThemeColors::onSurface), true),
                      0, 1},
                     {cellText(entry.supplier.companyName.value_or(QString()), DashboardText::titleSmall().withSize(13),
                               Qt::AlignLeading, ThemeColor(&AppThemeColors::onSurface), true),
                      0, 1},
                     {maskedMoney(entry.totalCost, DashboardText::titleSmall().withSize(13), true), 0, 1},
                     {centred(stockEntryChip(entry.status)), 0, 1}});
        rows_ << row;
    }
    mountTable(layout, header, 500,
               {"dashboard.stockEntries.emptyMessage", "inbox", "recentStockEntriesTable",
                "dashboard.stockEntries.title", "dashboard.stockEntries.openReceipts"},
               std::move(onMore));
}

}  // namespace dashboard
