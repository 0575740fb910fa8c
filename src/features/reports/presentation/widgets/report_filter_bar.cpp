#include "features/reports/presentation/widgets/report_filter_bar.h"

#include "core/format/date_time_format.h"
#include "features/reports/presentation/dialogs/custom_range_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/wrap_layout.h"
#include "features/reports/presentation/widgets/report_panel.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

namespace {

constexpr int kFieldHeight = 36;

QString captionText(const QString& label) { return label.toUpper(); }

// A flat text button in the primary colour.
class TextButton : public QPushButton {
public:
    TextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setFont(AppFonts::ui(13, 600));
        setFixedHeight(kFieldHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const AppThemeColors& c = ThemeContext::colors(this);
        if (underMouse()) painter.fillRect(rect(), withOpacity(c.primary, 0.08));
        painter.setFont(font());
        painter.setPen(c.primary);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text()) + 24, kFieldHeight}; }
};

}  // namespace

// ---- DateRangeDropdown

DateRangeDropdown::DateRangeDropdown(ReportDateRangePreset current,
                                     std::function<void(ReportDateRangePreset)> onChanged, QWidget* parent)
    : QComboBox(parent), current_(current), onChanged_(std::move(onChanged)) {
    setFixedHeight(kFieldHeight);
    setMinimumWidth(170);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    retranslate();
    connect(this, &QComboBox::activated, this, [this](int index) { pick(index); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    AppTheme::onChange(this, [this] { refreshArrow(); });
    refreshArrow();
}

const std::vector<ReportDateRangePreset>& DateRangeDropdown::offeredPresets() {
    static const std::vector<ReportDateRangePreset> presets = {
        ReportDateRangePreset::today,     ReportDateRangePreset::last7Days, ReportDateRangePreset::last30Days,
        ReportDateRangePreset::thisMonth, ReportDateRangePreset::lastMonth, ReportDateRangePreset::thisYear,
        ReportDateRangePreset::allTime};
    return presets;
}

QString DateRangeDropdown::label(ReportDateRangePreset preset) {
    switch (preset) {
    case ReportDateRangePreset::today: return trKey("reports.workspace.rangeToday");
    case ReportDateRangePreset::yesterday: return trKey("reports.workspace.rangeYesterday");
    case ReportDateRangePreset::thisWeek: return trKey("reports.workspace.rangeThisWeek");
    case ReportDateRangePreset::last7Days: return trKey("reports.workspace.rangeLast7Days");
    case ReportDateRangePreset::last30Days: return trKey("reports.workspace.rangeLast30Days");
    case ReportDateRangePreset::thisMonth: return trKey("reports.workspace.rangeThisMonth");
    case ReportDateRangePreset::lastMonth: return trKey("reports.workspace.rangeLastMonth");
    case ReportDateRangePreset::thisYear: return trKey("reports.workspace.rangeThisYear");
    case ReportDateRangePreset::allTime: return trKey("reports.workspace.rangeAllTime");
    case ReportDateRangePreset::custom: break;
    }
    return trKey("reports.workspace.rangeCustom");
}

void DateRangeDropdown::setCurrentPreset(ReportDateRangePreset preset) {
    current_ = preset;
    const auto& presets = offeredPresets();
    const auto it = std::find(presets.begin(), presets.end(), preset);
    const int custom = static_cast<int>(presets.size());
    if (count() > custom)
        setItemText(custom, preset == ReportDateRangePreset::custom && customRange_
                                ? trKey("reports.workspace.rangeCustomDays",
                                        {{QStringLiteral("first"), DateTimeFormat::date(customRange_->start.date())},
                                         {QStringLiteral("last"), DateTimeFormat::date(customRange_->end.date())}})
                                : trKey("reports.workspace.rangeCustomPick"));
    setCurrentIndex(it != presets.end()                                       ? static_cast<int>(it - presets.begin())
                    : preset == ReportDateRangePreset::custom && customRange_ ? custom
                                                                              : -1);
}

void DateRangeDropdown::setCustomRange(const ReportDateRange& range) {
    customRange_ = range;
    setCurrentPreset(range.preset);
}

void DateRangeDropdown::pick(int index) {
    const auto& presets = offeredPresets();
    if (index < 0 || index > static_cast<int>(presets.size())) return;
    if (!onChanged_) return;
    onChanged_(index == static_cast<int>(presets.size()) ? ReportDateRangePreset::custom : presets[index]);
}

void DateRangeDropdown::retranslate() {
    const QSignalBlocker block(this);
    clear();
    for (ReportDateRangePreset preset : offeredPresets()) addItem(label(preset));
    addItem(trKey("reports.workspace.rangeCustomPick"));
    setPlaceholderText(trKey("reports.workspace.rangeCustom"));
    setCurrentPreset(current_);
}

void DateRangeDropdown::refreshArrow() {
    // The calendar glyph stands where a dropdown shows its arrow.
    const QString png =
        MaterialIcons::pngFile(QStringLiteral("calendar_today"), ThemeContext::colors(this).onSurfaceVariant, 36);
    setStyleSheet(QStringLiteral("QComboBox::down-arrow { image: url(%1); width: 18px; height: 18px; }").arg(png));
}

// ---- ReportSelectFilter

ReportSelectFilter::ReportSelectFilter(const QString& label, std::optional<QString> value,
                                       std::vector<ReportSelectOption> options,
                                       std::function<void(std::optional<QString>)> onChanged, QWidget* parent)
    : QWidget(parent),
      label_(label),
      value_(std::move(value)),
      options_(std::move(options)),
      onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    caption_ = new AppLabel(captionText(label_), AppTextStyles::caption().withSize(10), this);
    caption_->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(caption_);
    combo_ = new QComboBox(this);
    combo_->setFixedHeight(kFieldHeight);
    combo_->setMinimumWidth(170);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    column->addWidget(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int index) { pick(index); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { rebuild(); });
    rebuild();
}

void ReportSelectFilter::setLabel(const QString& label) {
    label_ = label;
    caption_->setText(captionText(label));
    rebuild();
}

void ReportSelectFilter::setOptions(std::vector<ReportSelectOption> options) {
    options_ = std::move(options);
    rebuild();
}

void ReportSelectFilter::setValue(std::optional<QString> value) {
    value_ = std::move(value);
    rebuild();
}

void ReportSelectFilter::pick(int index) {
    if (index < 0 || index > static_cast<int>(options_.size())) return;
    if (!onChanged_) return;
    if (index == 0) {
        onChanged_(std::nullopt);
    } else {
        onChanged_(options_[index - 1].value);
    }
}

void ReportSelectFilter::rebuild() {
    const QSignalBlocker block(combo_);
    combo_->clear();
    combo_->addItem(trKey("common.allLabel", {{QStringLiteral("label"), label_}}));
    int selected = 0;
    for (std::size_t i = 0; i < options_.size(); ++i) {
        combo_->addItem(options_[i].label);
        if (value_ && options_[i].value == *value_) selected = static_cast<int>(i) + 1;
    }
    combo_->setCurrentIndex(selected);
}

// ---- ReportFilterBar

ReportFilterBar::ReportFilterBar(const ReportDateRange& dateRange,
                                 std::function<void(const ReportDateRange&)> onDateRangeChanged,
                                 std::function<void()> onClear, QList<QWidget*> extraFilters, QWidget* parent)
    : QWidget(parent), range_(dateRange), onDateRangeChanged_(std::move(onDateRangeChanged)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = makeReportPanel(this);
    outer->addWidget(panel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* filters = new QWidget(panel);
    auto* wrap = new WrapLayout(filters, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    // The dropdown sits in a column with an empty caption line, so it lines up at the
    // bottom with the captioned extra filters.
    auto* dateColumn = new QWidget(filters);
    auto* dateLayout = new QVBoxLayout(dateColumn);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(4);
    if (!extraFilters.isEmpty()) {
        auto* spacer = new AppLabel(QStringLiteral(" "), AppTextStyles::caption().withSize(10), dateColumn);
        dateLayout->addWidget(spacer);
    }
    dropdown_ = new DateRangeDropdown(
        range_.preset,
        [this](ReportDateRangePreset preset) {
            if (preset == ReportDateRangePreset::custom) {
                chooseCustomRange();
                return;
            }
            if (onDateRangeChanged_) onDateRangeChanged_(rangeFor(preset));
        },
        dateColumn);
    dropdown_->setCustomRange(range_);
    dateLayout->addWidget(dropdown_);
    wrap->addWidget(dateColumn);
    for (QWidget* extra : extraFilters) {
        extra->setParent(filters);
        wrap->addWidget(extra);
    }
    row->addWidget(filters, 1);
    auto* clear = new TextButton(trKey("reports.workspace.clearFilters"), panel);
    clear_ = clear;
    connect(clear, &QPushButton::clicked, this, [onClear = std::move(onClear)] {
        if (onClear) onClear();
    });
    row->addWidget(clear, 0, Qt::AlignBottom);
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        clear_->setText(trKey("reports.workspace.clearFilters"));
        clear_->updateGeometry();
    });
}

void ReportFilterBar::setDateRange(const ReportDateRange& range) {
    range_ = range;
    dropdown_->setCustomRange(range);
}

QCoro::Task<> ReportFilterBar::chooseCustomRange() {
    QPointer<ReportFilterBar> self(this);
    const QDate today = reportNow({}).date();
    auto asking = CustomRangeDialog::ask(window(), range_.start.date(), range_.end.date(), today);
    const auto days = co_await asking;
    if (!self) co_return;
    // Dismissed: the dropdown shows the period still in force.
    dropdown_->setCustomRange(range_);
    if (!days || !onDateRangeChanged_) co_return;
    onDateRangeChanged_(ReportDateRange::custom(days->first, days->second));
}

ReportDateRange ReportFilterBar::rangeFor(ReportDateRangePreset preset) const {
    if (preset == ReportDateRangePreset::custom) return range_;
    return ReportDateRange::forPreset(preset, reportNow({}));
}

}  // namespace reports
