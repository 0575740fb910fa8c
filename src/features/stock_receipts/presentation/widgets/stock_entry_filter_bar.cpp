#include "features/stock_receipts/presentation/widgets/stock_entry_filter_bar.h"

#include "core/dialogs/dialog_utils.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/stock_receipts/presentation/widgets/receipt_panel.h"
#include "features/stock_receipts/presentation/widgets/supplier_dropdown.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGap = 12;

class StatusChipButton : public QAbstractButton {
public:
    StatusChipButton(const QString& label, bool selected, QWidget* parent)
        : QAbstractButton(parent), selected_(selected) {
        setText(label);
        setToolTip(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool isSelectedChip() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& c = ThemeContext::colors(this);
        p.setPen(QPen(selected_ ? c.primary : c.outlineVariant, 1));
        p.setBrush(selected_ ? c.primary : c.surfaceContainerLow);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QFont font = AppTextStyles::bodySmall().font;
        font.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(selected_ ? c.onPrimary : c.onSurfaceMuted);
        const QString text = QFontMetrics(font).elidedText(this->text(), Qt::ElideRight, width() - 12);
        p.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    bool selected_;
};

}  // namespace

DateRangePickerDialog::DateRangePickerDialog(QDate first, QDate last,
                                             std::optional<StockEntryFilter::DateRange> initial, QWidget* parent)
    : AppDialog(parent) {
    setMaxCardWidth(420);
    setMinCardWidth(360);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addWidget(new AppLabel(trKey("stockReceipts.dateRangePlaceholder"), AppTextStyles::title(), card()));
    auto makeEdit = [&](QDate value) {
        auto* edit = new QDateEdit(card());
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(DateTimeFormat::datePattern());
        edit->setDateRange(first, last);
        edit->setDate(value);
        edit->setMinimumHeight(36);
        return edit;
    };
    const QDate today = QDate::currentDate();
    start_ = makeEdit(initial ? initial->start.date() : today.addDays(-7));
    end_ = makeEdit(initial ? initial->end.date() : today);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(start_, 1);
    row->addWidget(new AppLabel(QStringLiteral("\u2013"), AppTextStyles::body(), card()));
    row->addWidget(end_, 1);
    column->addLayout(row);
    // the end never lies before the start
    connect(start_, &QDateEdit::dateChanged, this, [this](QDate d) { end_->setMinimumDate(d); });
    end_->setMinimumDate(start_->date());
    column->addLayout(okCancelRow());
}

StockEntryFilter::DateRange DateRangePickerDialog::range() const {
    return StockEntryFilter::DateRange{QDateTime(start_->date(), QTime(0, 0)), QDateTime(end_->date(), QTime(0, 0))};
}

QCoro::Task<std::optional<StockEntryFilter::DateRange>> DateRangePickerDialog::pick(
    QWidget* context, std::optional<StockEntryFilter::DateRange> initial) {
    const QDate last = QDateTime::currentDateTime().addSecs(31536000).date();
    auto* dialog = new DateRangePickerDialog(QDate(2020, 1, 1), last, initial, context ? context->window() : nullptr);
    auto picked = std::make_shared<std::optional<StockEntryFilter::DateRange>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, picked] { *picked = dialog->range(); });
    auto done = awaitDialog(dialog);
    co_await done;
    co_return *picked;
}

QString DateRangeButton::formatDateRange(const StockEntryFilter::DateRange& range) {
    auto day = [](const QDateTime& t) { return DateTimeFormat::date(t.date()); };
    return day(range.start) + QStringLiteral(" \u2013 ") + day(range.end);
}

DateRangeButton::DateRangeButton(std::optional<StockEntryFilter::DateRange> range, std::function<void()> onTap,
                                 std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), range_(std::move(range)), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const bool set = range_.has_value();
    auto* box = new DecoratedBox(
        [set](const DecoratedBox& self) {
            BoxDecoration d;
            const auto& c = ThemeContext::colors(&self);
            d.fill = set ? withOpacity(c.primary, 0.08) : c.surfaceContainerLowest;
            d.border = set ? c.primary : c.outline;
            d.borderWidth = set ? 1.5 : 1;
            d.radii = CornerRadii::all(8);
            return d;
        },
        this);
    box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    const ThemeColor tint = set ? ThemeColor(&AppThemeColors::primary) : ThemeColor(&AppThemeColors::onSurfaceMuted);
    row->addWidget(new MaterialIconView(QStringLiteral("calendar_today"), 16, tint, box));
    label_ = new AppLabel(set ? formatDateRange(*range_) : trKey("stockReceipts.dateRangePlaceholder"),
                          AppTextStyles::bodySmall(), box);
    label_->setColor(tint);
    row->addWidget(label_, 1);
    if (set && onClear) {
        clear_ = new AppIconButton(QStringLiteral("close"), 14, &AppThemeColors::primary, box);
        clear_->setPadding(4);
        connect(clear_, &QAbstractButton::clicked, this, [onClear] { onClear(); });
        row->addWidget(clear_);
    }
}

QString DateRangeButton::text() const { return label_->text(); }

QAbstractButton* DateRangeButton::clearButton() const { return clear_; }

void DateRangeButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QWidget::mouseReleaseEvent(event);
}

StatusToggleGroup::StatusToggleGroup(std::optional<StockEntryStatus> selected,
                                     std::function<void(std::optional<StockEntryStatus>)> onChanged, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const struct {
        const char* key;
        std::optional<StockEntryStatus> status;
    } entries[] = {{"stockReceipts.statusAll", std::nullopt},
                   {"stockReceipts.statusPending", StockEntryStatus::pending},
                   {"stockReceipts.statusVerified", StockEntryStatus::verified},
                   {"stockReceipts.statusCancelled", StockEntryStatus::cancelled}};
    for (const auto& entry : entries) {
        auto* chip = new StatusChipButton(trKey(entry.key), entry.status == selected, this);
        const auto status = entry.status;
        connect(chip, &QAbstractButton::clicked, this, [onChanged, status] { onChanged(status); });
        row->addWidget(chip, 1);
        chips_ << chip;
    }
}

bool StockEntryFilterBar::hasActiveFilters(const StockEntryFilter& filter) {
    return filter.supplierId.has_value() || filter.dateRange.has_value() || filter.status.has_value();
}

StockEntryFilterBar::StockEntryFilterBar(std::shared_ptr<SuppliersCubit> suppliers, const StockEntryFilter& filter,
                                         std::optional<SupplierRef> selectedSupplier, Callbacks callbacks,
                                         QWidget* parent)
    : QWidget(parent), filter_(filter), callbacks_(std::move(callbacks)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    box_ = new DecoratedBox(&stock_receipts::panelDecoration, this);
    outer->addWidget(box_);
    const bool active = hasActiveFilters(filter_);
    supplier_ = new SupplierDropdown(
        std::move(suppliers), filter_.supplierId ? selectedSupplier : std::nullopt, !active,
        [this](const std::optional<SupplierRef>& ref) {
            if (callbacks_.onSupplier) callbacks_.onSupplier(ref);
        },
        box_);
    date_ = new DateRangeButton(
        filter_.dateRange, [this] { pickDateRange(); },
        [this] {
            if (callbacks_.onDateRange) callbacks_.onDateRange(std::nullopt);
        },
        box_);
    status_ = new StatusToggleGroup(
        filter_.status,
        [this](std::optional<StockEntryStatus> s) {
            if (callbacks_.onStatus) callbacks_.onStatus(s);
        },
        box_);
    if (active) {
        auto* clear = new SecondaryButton(
            trKey("stockReceipts.clear"),
            [this] {
                if (callbacks_.onClear) callbacks_.onClear();
            },
            QStringLiteral("filter_alt_off"), box_);
        clear_ = clear;
    }
    arrange(1000);
}

QCoro::Task<> StockEntryFilterBar::pickDateRange() {
    QPointer<StockEntryFilterBar> self(this);
    auto picking = DateRangePickerDialog::pick(this, filter_.dateRange);
    const auto picked = co_await picking;
    if (!self || !picked) co_return;
    if (callbacks_.onDateRange) callbacks_.onDateRange(picked);
}

void StockEntryFilterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void StockEntryFilterBar::arrange(int width) {
    const bool oneRow = width >= 750;
    const int inner = width - 32;
    const int key = oneRow ? -2 : inner;
    if (key == arrangedFor_ && box_->layout()) return;
    arrangedFor_ = key;
    delete box_->layout();
    if (oneRow) {
        auto* row = new QHBoxLayout(box_);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(kGap);
        supplier_->setMinimumWidth(0);
        supplier_->setMaximumWidth(QWIDGETSIZE_MAX);
        date_->setMinimumWidth(0);
        date_->setMaximumWidth(QWIDGETSIZE_MAX);
        row->addWidget(supplier_, 1);
        row->addWidget(date_, 1);
        row->addWidget(status_, 1);
        if (clear_) row->addWidget(clear_);
    } else {
        auto* column = new QVBoxLayout(box_);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(kGap);
        if (inner >= 500) {
            auto* pair = new QHBoxLayout;
            pair->setSpacing(kGap);
            pair->addWidget(supplier_, 1);
            pair->addWidget(date_, 1);
            column->addLayout(pair);
        } else {
            column->addWidget(supplier_);
            column->addWidget(date_);
        }
        column->addWidget(status_);
        if (clear_) column->addWidget(clear_, 0, Qt::AlignHCenter);
    }
}
