#include "features/stock_receipts/presentation/sections/stock_entry_detail_content.h"

#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "features/product/presentation/widgets/product_notes_card.h"
#include "features/stock_receipts/presentation/widgets/stock_entry_table.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kFlex[] = {4, 2, 2, 1, 2};

DecoratedBox* line(QWidget* parent) {
    auto* box = new DecoratedBox(
        [](const DecoratedBox& self) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&self).outlineVariant;
            return d;
        },
        parent);
    box->setFixedHeight(1);
    return box;
}

AppLabel* cellLabel(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new AppLabel(text, style, parent);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

QString StockEntryDetailContent::formatDate(const std::optional<QDateTime>& date, bool withTime) {
    if (!date || !date->isValid()) return QStringLiteral("\u2014");
    return withTime ? DateTimeFormat::dateTime(*date) : DateTimeFormat::date(date->toLocalTime().date());
}

QString StockEntryDetailContent::statusLabel(StockEntryStatus status) {
    switch (status) {
    case StockEntryStatus::pending: return trKey("stockReceipts.statusPending");
    case StockEntryStatus::verified: return trKey("stockReceipts.statusVerified");
    case StockEntryStatus::cancelled: break;
    }
    return trKey("stockReceipts.statusCancelled");
}

StockEntryStatus StockEntryDetailContent::statusOf(const StockEntryModel& entry) {
    return entry.status.value_or(StockEntryStatus::pending);
}

QString StockEntryDetailContent::supplierText(const StockEntryModel& entry) {
    return entry.supplier.companyName.value_or(QStringLiteral("\u2014"));
}

QString StockEntryDetailContent::quantityText(double quantity) {
    if (quantity == std::floor(quantity)) return QString::number(qint64(quantity));
    return QString::number(quantity, 'f', 2);
}

QString StockEntryDetailContent::semanticLabel(const StockEntryModel& entry) {
    return QStringLiteral("Stock receipt details for ") + entry.id;
}

QList<QWidget*> StockEntryHeaderChips::build(const QString& id, const QString& supplier, const QString& date,
                                             StockEntryStatus status) {
    return {new DetailHeaderChip(QStringLiteral("receipt_long"), id),
            new DetailHeaderChip(QStringLiteral("business"), supplier),
            new DetailHeaderChip(QStringLiteral("calendar_today"), date), new stock_receipts::StatusPill(status)};
}

QList<QWidget*> StockEntryDetailContent::headerChips(const StockEntryModel& entry) {
    return StockEntryHeaderChips::build(entry.shownNumber(), supplierText(entry), formatDate(entry.receiptDate, false),
                                        statusOf(entry));
}

QList<QWidget*> StockEntryDetailContent::sections(const StockEntryModel& entry) {
    QList<QWidget*> sections;
    sections << new DesktopDetailCard(
        QStringLiteral("info_outline"), trKey("stockReceipts.details.information"),
        {new DesktopDetailFieldRow(trKey("stockReceipts.colReceiptId"), entry.shownNumber(),
                                   DesktopDetailFieldRow::Options{true, true, false, std::nullopt}),
         new DesktopDetailFieldRow(trKey("stockReceipts.colSupplier"), supplierText(entry)),
         new DesktopDetailFieldRow(trKey("stockReceipts.details.receiptDate"), formatDate(entry.receiptDate, false)),
         new DesktopDetailFieldRow(trKey("stockReceipts.colStatus"), statusLabel(statusOf(entry)))});
    sections << new DesktopDetailCard(QStringLiteral("list"), trKey("stockReceipts.linesLabel"),
                                      {new StockEntryLinesTable(entry.lines)});
    sections << new DesktopDetailCard(
        QStringLiteral("payments"), trKey("stockReceipts.costSummaryTitle"),
        {new DesktopDetailFieldRow(trKey("stockReceipts.totalItemsLabel"), QString::number(entry.lines.size())),
         new DesktopDetailFieldRow(trKey("stockReceipts.totalQuantityLabel"), quantityText(entry.totalQuantity())),
         new DesktopDetailFieldRow(trKey("stockReceipts.totalCostLabel"), CurrencyFormatter::format(entry.totalCost()),
                                   DesktopDetailFieldRow::Options{true, false, true, std::nullopt})});
    if (entry.note && !entry.note->isEmpty()) sections << new ProductNotesCard(*entry.note);
    sections << new DesktopDetailCard(
        QStringLiteral("history"), trKey("stockReceipts.details.record"),
        {new DesktopDetailFieldRow(trKey("stockReceipts.details.created"), formatDate(entry.createdAt, true)),
         new DesktopDetailFieldRow(trKey("stockReceipts.details.updated"), formatDate(entry.updatedAt, true))});
    return sections;
}

StockEntryLinesTable::StockEntryLinesTable(const QList<StockEntryLineModel>& lines, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new DecoratedBox([](const DecoratedBox& self) {
        BoxDecoration d;
        d.border = ThemeContext::colors(&self).outlineVariant;
        d.radii = CornerRadii::all(8);
        return d;
    });
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    if (lines.isEmpty()) {
        auto* empty = new AppLabel(trKey("stockReceipts.noLineItems"), AppTextStyles::body(), box);
        empty->setColor(&AppThemeColors::outline);
        empty->setAlignment(Qt::AlignHCenter);
        column->addSpacing(24);
        column->addWidget(empty);
        column->addSpacing(24);
        outer->addWidget(box);
        return;
    }
    scroll_ = makeScrollArea(Qt::Horizontal, this);
    box->setMinimumWidth(minWidth);
    auto* heading = new DecoratedBox(
        [](const DecoratedBox& self) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&self).surfaceContainerLow;
            d.radii = CornerRadii::top(8);
            return d;
        },
        box);
    heading->setFixedHeight(32);
    auto* headRow = new QHBoxLayout(heading);
    headRow->setContentsMargins(12, 0, 12, 0);
    const char* const heads[] = {"stockReceipts.colProduct", "stockReceipts.colCost", "stockReceipts.colUnit",
                                 "stockReceipts.colQty", "stockReceipts.colTotal"};
    for (int i = 0; i < 5; ++i) {
        auto* label = cellLabel(trKey(heads[i]).toUpper(), AppTextStyles::caption().withSize(10), heading);
        label->setColor(&AppThemeColors::onSurfaceMuted);
        headRow->addWidget(label, kFlex[i]);
    }
    column->addWidget(heading);
    column->addWidget(line(box));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const StockEntryLineModel& l = lines[i];
        const QStringList texts{l.product.productName, CurrencyFormatter::format(l.costPrice),
                                l.symbol.value_or(QStringLiteral("\u2014")), QString::number(l.quantity),
                                CurrencyFormatter::format(double(l.quantity) * l.costPrice)};
        texts_ << texts;
        auto* row = new QWidget(box);
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(12, 8, 12, 8);
        auto* product = new QWidget(row);
        product->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* productColumn = new QVBoxLayout(product);
        productColumn->setContentsMargins(0, 0, 0, 0);
        productColumn->setSpacing(2);
        productColumn->addWidget(cellLabel(texts[0], AppTextStyles::body().withWeight(600), product));
        if (l.product.sku) {
            auto* sku = cellLabel(*l.product.sku, AppTextStyles::bodySmall(), product);
            sku->setColor(&AppThemeColors::outline);
            productColumn->addWidget(sku);
        }
        cells->addWidget(product, kFlex[0]);
        auto* cost = cellLabel(texts[1], AppTextStyles::mono(), row);
        cost->setColor(&AppThemeColors::outline);
        cells->addWidget(cost, kFlex[1]);
        cells->addWidget(cellLabel(texts[2], AppTextStyles::body(), row), kFlex[2]);
        cells->addWidget(cellLabel(texts[3], AppTextStyles::mono(), row), kFlex[3]);
        auto* total = cellLabel(texts[4], AppTextStyles::mono().withWeight(600), row);
        total->setColor(&AppThemeColors::onBackground);
        cells->addWidget(total, kFlex[4]);
        column->addWidget(row);
        if (i + 1 < lines.size()) column->addWidget(line(box));
    }
    scroll_->setWidget(box);
    makeScrollAreaTransparent(scroll_);
    scroll_->setFixedHeight(box->sizeHint().height() + 14);
    outer->addWidget(scroll_);
}

void StockEntryLinesTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (scroll_)
        scroll_->setHorizontalScrollBarPolicy(event->size().width() < minWidth ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
}
