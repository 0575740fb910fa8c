#include "features/stock_adjustment_history/presentation/sections/filters_section.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/wrap_layout.h"
#include "features/stock_adjustment_history/presentation/sections/date_range_dropdown.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <set>

namespace stock_adjustment_history {

namespace {

template <typename E, std::size_t N>
std::vector<std::pair<E, QString>> labelled(const std::array<E, N>& values) {
    std::vector<std::pair<E, QString>> items;
    for (E value : values) items.emplace_back(value, label(value));
    return items;
}

std::vector<std::pair<QString, QString>> asItems(const std::vector<QString>& names) {
    std::vector<std::pair<QString, QString>> items;
    for (const QString& name : names) items.emplace_back(name, name);
    return items;
}

}  // namespace

FiltersSection::FiltersSection(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox&) {
              BoxDecoration d;
              d.fill = AppTheme::colors().surfaceContainerLow;
              d.border = AppTheme::colors().outlineVariant;
              d.radii = CornerRadii::all(12);
              return d;
          },
          parent),
      cubit_(std::move(cubit)) {
    auto* wrap = new WrapLayout(this, 4, 12);
    wrap->setContentsMargins(12, 10, 12, 10);
    const StockAdjustmentHistoryState& state = cubit_->state();

    CustomTextField::Options options;
    options.hint = trKey("stockAdjustments.searchHint");
    options.decoration = AppDecorations::inputField(this, options.hint, QStringLiteral("search"));
    options.maxLines = 1;
    search_ = new CustomTextField(trKey("stockAdjustments.searchLabel"), options, this);
    search_->setText(state.searchText);
    search_->setMinimumWidth(200);
    search_->setMaximumWidth(300);
    search_->setFixedWidth(240);
    connect(search_, &CustomTextField::textChanged, this,
            [this](const QString& text) { cubit_->updateSearchText(text); });
    wrap->addWidget(search_);

    dateRange_ = new DateRangeDropdown(
        state.selectedDateRange, [this](DateRangeFilter range) { cubit_->updateDateRange(range); }, this);
    wrap->addWidget(dateRange_);
    reasons_ = new FilterDropdown<AdjustmentReason>(
        trKey("stockAdjustments.allReasons"), labelled(allAdjustmentReasons), state.selectedReason,
        [this](std::optional<AdjustmentReason> r) { cubit_->updateReason(r); }, this);
    wrap->addWidget(reasons_);
    statuses_ = new FilterDropdown<AdjustmentStatus>(
        trKey("stockAdjustments.allStatuses"), labelled(allAdjustmentStatuses), state.selectedStatus,
        [this](std::optional<AdjustmentStatus> s) { cubit_->updateStatus(s); }, this);
    wrap->addWidget(statuses_);
    creatorsSource_ = state.adjustments;
    creators_ = new FilterDropdown<QString>(
        trKey("stockAdjustments.createdByFilter"), asItems(creatorsOf(state.adjustments)), state.selectedEmployee,
        [this](std::optional<QString> name) { cubit_->updateEmployee(std::move(name)); }, this);
    wrap->addWidget(creators_);

    reset_ = new QPushButton(trKey("stockAdjustments.resetFilters"), this);
    reset_->setFlat(true);
    reset_->setCursor(Qt::PointingHandCursor);
    reset_->setToolTip(reset_->text());
    reset_->setObjectName(QStringLiteral("historyResetFilters"));
    auto styleReset = [this] {
        reset_->setStyleSheet(
            QStringLiteral("QPushButton#historyResetFilters { color: %1; font-weight: 700; border: none;"
                           " background: transparent; padding: 8px 12px; }")
                .arg(AppTheme::colors().primary.name()));
    };
    styleReset();
    AppTheme::onChange(reset_, styleReset);
    connect(reset_, &QPushButton::clicked, this, [this] { cubit_->resetFilters(); });
    wrap->addWidget(reset_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, &FiltersSection::render);
}

std::vector<QString> FiltersSection::creatorsOf(const SharedAdjustmentList& adjustments) {
    std::set<QString> names;  // QString orders by UTF-16 code unit: capitals first
    for (const AdjustmentModel& a : adjustments) names.insert(a.createdBy);
    return {names.begin(), names.end()};
}

void FiltersSection::render() {
    const StockAdjustmentHistoryState& state = cubit_->state();
    if (search_->text() != state.searchText) {
        search_->setText(state.searchText);
        if (auto* edit = search_->findChild<QLineEdit*>())
            edit->setCursorPosition(static_cast<int>(state.searchText.size()));
    }
    dateRange_->setValue(state.selectedDateRange);
    reasons_->setValue(state.selectedReason);
    statuses_->setValue(state.selectedStatus);
    if (!(creatorsSource_.shared() == state.adjustments.shared())) {
        creatorsSource_ = state.adjustments;
        creators_->setItems(asItems(creatorsOf(state.adjustments)));
    }
    creators_->setValue(state.selectedEmployee);
}

}  // namespace stock_adjustment_history
