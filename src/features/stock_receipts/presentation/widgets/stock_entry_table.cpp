#include "features/stock_receipts/presentation/widgets/stock_entry_table.h"

#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "features/stock_receipts/presentation/widgets/receipt_panel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

struct Column {
    const char* key;
    int flex;
};
constexpr Column kColumns[] = {{"stockReceipts.colReceiptId", 3}, {"stockReceipts.colSupplier", 4},
                               {"stockReceipts.colItems", 2},     {"stockReceipts.colTotalValue", 3},
                               {"stockReceipts.colDate", 3},      {"stockReceipts.colStatus", 3}};
constexpr int kActionsWidth = 72;

struct PillColors {
    AppThemeColors::Role fill, text, border, dot;
};

PillColors pillColors(StockEntryStatus status) {
    switch (status) {
    case StockEntryStatus::pending:
        return {&AppThemeColors::warningSoftBackground, &AppThemeColors::warningSoftForeground,
                &AppThemeColors::warningSoftBorder, &AppThemeColors::warningSoftAccent};
    case StockEntryStatus::verified:
        return {&AppThemeColors::successSoftBackground, &AppThemeColors::successSoftForeground,
                &AppThemeColors::successSoftBorder, &AppThemeColors::successSoftAccent};
    case StockEntryStatus::cancelled: break;
    }
    return {&AppThemeColors::errorSoftBackground, &AppThemeColors::errorSoftForeground,
            &AppThemeColors::errorSoftBorder, &AppThemeColors::errorSoftAccent};
}

QFont pillFont() {
    QFont font = AppTextStyles::bodySmall().font;
    font.setWeight(QFont::DemiBold);
    return font;
}

AppLabel* cell(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new AppLabel(text, style, parent);
    label->setToolTipMode(AppLabel::ToolTipMode::always);
    label->setMinimumWidth(10);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

AppIconButton* rowAction(const QString& icon, const QString& tooltip, const ThemeColor& color, QWidget* parent) {
    auto* button = new AppIconButton(icon, 16, color, parent);
    button->setPadding(4);
    button->setCornerRadius(4);
    button->setToolTip(tooltip);
    return button;
}

QWidget* tableHeader(QWidget* parent) {
    auto* header = new DecoratedBox(
        [](const DecoratedBox& self) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&self).surfaceContainer;
            d.radii = CornerRadii::top(8);
            return d;
        },
        parent);
    header->setFixedHeight(40);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    for (const Column& column : kColumns) {
        auto* label = cell(trKey(column.key).toUpper(), AppTextStyles::caption(), header);
        label->setColor(&AppThemeColors::onSurfaceMuted);
        row->addWidget(label, column.flex, Qt::AlignVCenter);
    }
    row->addSpacing(kActionsWidth);
    return header;
}

}  // namespace

namespace stock_receipts {

StatusPill::StatusPill(StockEntryStatus status, QWidget* parent)
    : PaintedLabel(labelFor(status), parent), status_(status) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString StatusPill::labelFor(StockEntryStatus status) {
    switch (status) {
    case StockEntryStatus::pending: return trKey("stockReceipts.statusPending");
    case StockEntryStatus::verified: return trKey("stockReceipts.statusVerified");
    case StockEntryStatus::cancelled: break;
    }
    return trKey("stockReceipts.statusCancelled");
}

QSize StatusPill::sizeHint() const {
    const QFontMetrics metrics(pillFont());
    return {10 + 6 + 6 + metrics.horizontalAdvance(label_.toUpper()) + 10, metrics.height() + 8};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = ThemeContext::colors(this);
    const PillColors colors = pillColors(status_);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.*colors.border, 1));
    p.setBrush(c.*colors.fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal dotX = rtl ? width() - 10 - 6 : 10;
    p.setPen(Qt::NoPen);
    p.setBrush(c.*colors.dot);
    p.drawEllipse(QRectF(dotX, height() / 2.0 - 3, 6, 6));
    p.setFont(pillFont());
    p.setPen(c.*colors.text);
    const QRect textRect = rtl ? QRect(10, 0, width() - 32, height()) : QRect(22, 0, width() - 32, height());
    p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_.toUpper());
}

}  // namespace stock_receipts

EntryRow::EntryRow(const StockEntryModel& entry, bool selected, std::function<void()> onTap,
                   std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), entry_(entry), selected_(selected), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    box_ = hoverRowBox(this, [this](const DecoratedBox& self) {
        BoxDecoration d;
        const auto& c = ThemeContext::colors(&self);
        d.fill = selected_ ? withOpacity(c.primary, 0.08)
                           : (self.isHovered() ? c.surfaceContainer : c.surfaceContainerLowest);
        return d;
    });
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto* id = cell(entry_.shownNumber(), AppTextStyles::mono().withWeight(600), box_);
    id->setColor(&AppThemeColors::primary);
    row->addWidget(id, kColumns[0].flex, Qt::AlignVCenter);
    supplier_ = cell(supplierText(), AppTextStyles::body(), box_);
    row->addWidget(supplier_, kColumns[1].flex, Qt::AlignVCenter);
    items_ = cell(itemsText(), AppTextStyles::mono(), box_);
    row->addWidget(items_, kColumns[2].flex, Qt::AlignVCenter);
    row->addWidget(cell(CurrencyFormatter::format(entry_.totalCost()), AppTextStyles::mono(), box_), kColumns[3].flex,
                   Qt::AlignVCenter);
    auto* date = cell(DateTimeFormat::dateTime(entry_.receiptDate), AppTextStyles::bodySmall(), box_);
    date->setColor(&AppThemeColors::outline);
    row->addWidget(date, kColumns[4].flex, Qt::AlignVCenter);
    auto* statusCell = new QWidget(box_);
    statusCell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* statusLayout = new QHBoxLayout(statusCell);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(
        new stock_receipts::StatusPill(entry_.status.value_or(StockEntryStatus::verified), statusCell));
    statusLayout->addStretch(1);
    row->addWidget(statusCell, kColumns[5].flex);
    auto* actions = new QWidget(box_);
    actions->setFixedWidth(kActionsWidth);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    actionRow->addStretch(1);
    auto* edit = rowAction(QStringLiteral("edit"), trKey("common.edit"), &AppThemeColors::outline, actions);
    auto* remove = rowAction(QStringLiteral("delete_outline"), trKey("common.delete"), &AppThemeColors::error, actions);
    connect(edit, &QAbstractButton::clicked, this, [onEdit] { onEdit(); });
    connect(remove, &QAbstractButton::clicked, this, [onDelete] { onDelete(); });
    actionRow->addWidget(edit);
    actionRow->addWidget(remove);
    edit_ = edit;
    delete_ = remove;
    row->addWidget(actions);
}

QString EntryRow::supplierText() const { return entry_.supplier.companyName.value_or(QStringLiteral("\u2014")); }

QString EntryRow::itemsText() const { return QString::number(entry_.lines.size()); }

void EntryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QWidget::mouseReleaseEvent(event);
}

FooterRow::FooterRow(bool loadingMore, int shown, int total, std::function<void()> onLoadMore, QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(48);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new DecoratedBox(
        [](const DecoratedBox& self) {
            BoxDecoration d;
            d.fill = ThemeContext::colors(&self).surfaceContainer;
            return d;
        },
        this);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 16, 0);
    text_ = new AppLabel(
        trKey("stockReceipts.showingReceipts", {{QStringLiteral("loaded"), shown}, {QStringLiteral("total"), total}}),
        AppTextStyles::bodySmall(), box);
    text_->setColor(&AppThemeColors::outline);
    row->addWidget(text_, 1);
    if (loadingMore) {
        row->addWidget(new ProgressSpinner(16, 2, &AppThemeColors::primary, box));
    } else {
        auto* more = new QPushButton(trKey("stockReceipts.loadMore"), box);
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        QFont font = AppTextStyles::bodySmall().font;
        font.setWeight(QFont::DemiBold);
        more->setFont(font);
        more->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }")
                                .arg(AppTheme::colors().primary.name()));
        connect(more, &QPushButton::clicked, this, [onLoadMore] {
            if (onLoadMore) onLoadMore();
        });
        row->addWidget(more);
    }
}

QString FooterRow::text() const { return text_->text(); }

StockEntryTable::StockEntryTable(QList<StockEntryModel> entries, std::optional<QString> selectedId, int totalCount,
                                 bool loadingMore, Callbacks callbacks, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    horizontal_ = makeScrollArea(Qt::Horizontal, this);
    horizontal_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(horizontal_);

    frame_ = new DecoratedBox(&stock_receipts::panelDecoration);
    frame_->setMinimumWidth(minWidth);
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(tableHeader(frame_));
    column->addWidget(stock_receipts::panelDivider(frame_));

    auto* list = makeScrollArea(Qt::Vertical, frame_);
    auto* rowsHost = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rowsHost);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const StockEntryModel entry = entries[i];
        if (i > 0) rowsLayout->addWidget(stock_receipts::panelDivider(rowsHost));
        auto* row = new EntryRow(
            entry, selectedId && *selectedId == entry.id,
            [cb = callbacks.onSelect, entry] {
                if (cb) cb(entry);
            },
            [cb = callbacks.onEdit, entry] {
                if (cb) cb(entry);
            },
            [cb = callbacks.onDelete, entry] {
                if (cb) cb(entry);
            },
            rowsHost);
        rowsLayout->addWidget(row);
        rows_ << row;
    }
    if (totalCount > footerAbove || loadingMore) {
        rowsLayout->addWidget(stock_receipts::panelDivider(rowsHost));
        footer_ =
            new FooterRow(loadingMore, static_cast<int>(entries.size()), totalCount, callbacks.onLoadMore, rowsHost);
        rowsLayout->addWidget(footer_);
    }
    rowsLayout->addStretch(1);
    list->setWidget(rowsHost);
    makeScrollAreaTransparent(list);
    column->addWidget(list, 1);
    horizontal_->setWidget(frame_);
    makeScrollAreaTransparent(horizontal_);
}

bool StockEntryTable::scrollsSideways() const { return width() < minWidth; }

void StockEntryTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    horizontal_->setHorizontalScrollBarPolicy(event->size().width() < minWidth ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
}

StockEntryEmptyState::StockEntryEmptyState(std::function<void()> onRecord, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new MaterialIconView(QStringLiteral("receipt_long"), 56, &AppThemeColors::outlineVariant, this),
                      0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title = new AppLabel(trKey("stockReceipts.emptyTitle"), AppTextStyles::title(), this);
    title->setColor(&AppThemeColors::onSurfaceMuted);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(8);
    auto* subtitle = new AppLabel(trKey("stockReceipts.emptySubtitle"), AppTextStyles::body(), this);
    subtitle->setColor(&AppThemeColors::outline);
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setMaxLines(0);
    column->addWidget(subtitle);
    column->addSpacing(24);
    auto* record =
        new PrimaryButton(trKey("stockReceipts.recordReceipt"), std::move(onRecord), QStringLiteral("add"), this);
    column->addWidget(record, 0, Qt::AlignHCenter);
    record_ = record;
    column->addStretch(1);
}
