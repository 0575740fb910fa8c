#pragma once

#include "features/reports/data/models/report_date_range.h"
#include "features/reports/presentation/widgets/report_kit_types.h"

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppLabel;
class QAbstractButton;
class WrapLayout;

namespace reports {

// The period picker: today, last 7 days, last 30 days, this month, last month, this year,
// all time, and last a custom range, which shows its days once chosen. Picking an entry,
// the current one too, reports its preset (custom for the last entry).
class DateRangeDropdown : public QComboBox {
    Q_OBJECT
public:
    DateRangeDropdown(ReportDateRangePreset current, std::function<void(ReportDateRangePreset)> onChanged,
                      QWidget* parent = nullptr);

    static const std::vector<ReportDateRangePreset>& offeredPresets();
    static QString label(ReportDateRangePreset preset);

    void setCurrentPreset(ReportDateRangePreset preset);
    // The custom entry's text while a custom range is chosen.
    void setCustomRange(const ReportDateRange& range);
    ReportDateRangePreset currentPreset() const { return current_; }
    // Picks entry index as the user would.
    void pick(int index);

private:
    void retranslate();
    void refreshArrow();

    ReportDateRangePreset current_;
    std::function<void(ReportDateRangePreset)> onChanged_;
    std::optional<ReportDateRange> customRange_;
};

// A labelled dropdown: first entry "all <label>" (no value), then the options.
class ReportSelectFilter : public QWidget {
    Q_OBJECT
public:
    ReportSelectFilter(const QString& label, std::optional<QString> value, std::vector<ReportSelectOption> options,
                       std::function<void(std::optional<QString>)> onChanged, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setOptions(std::vector<ReportSelectOption> options);
    void setValue(std::optional<QString> value);
    std::optional<QString> value() const { return value_; }
    QComboBox* comboBox() const { return combo_; }
    // Picks entry index (0 is "all") as the user would.
    void pick(int index);

private:
    void rebuild();

    QString label_;
    std::optional<QString> value_;
    std::vector<ReportSelectOption> options_;
    std::function<void(std::optional<QString>)> onChanged_;
    AppLabel* caption_;
    QComboBox* combo_;
};

// The outlined bar above a report: the period dropdown, the extra filters and, at the far
// end, "Clear filters".
class ReportFilterBar : public QWidget {
    Q_OBJECT
public:
    ReportFilterBar(const ReportDateRange& dateRange, std::function<void(const ReportDateRange&)> onDateRangeChanged,
                    std::function<void()> onClear, QList<QWidget*> extraFilters = {}, QWidget* parent = nullptr);

    void setDateRange(const ReportDateRange& range);
    const ReportDateRange& dateRange() const { return range_; }
    // The range a pick of preset gives: built now, or the current range for custom.
    ReportDateRange rangeFor(ReportDateRangePreset preset) const;
    // Asks for the days of a custom range with two calendars and reports it when chosen.
    QCoro::Task<> chooseCustomRange();

    DateRangeDropdown* dateDropdown() const { return dropdown_; }
    QAbstractButton* clearButton() const { return clear_; }

private:
    ReportDateRange range_;
    std::function<void(const ReportDateRange&)> onDateRangeChanged_;
    DateRangeDropdown* dropdown_;
    QAbstractButton* clear_;
};

}  // namespace reports
