#pragma once

#include "core/dialogs/app_dialog.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppLabel;
class AppIconButton;
class QAbstractButton;
class QDateEdit;
class SupplierDropdown;
class SuppliersCubit;

// Picks a start and an end day between two limits.
class DateRangePickerDialog : public AppDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(QDate first, QDate last, std::optional<StockEntryFilter::DateRange> initial,
                          QWidget* parent = nullptr);
    // The picked range, or none when cancelled.
    static QCoro::Task<std::optional<StockEntryFilter::DateRange>> pick(
        QWidget* context, std::optional<StockEntryFilter::DateRange> initial);
    StockEntryFilter::DateRange range() const;
    QDateEdit* startEdit() const { return start_; }
    QDateEdit* endEdit() const { return end_; }

private:
    QDateEdit* start_;
    QDateEdit* end_;
};

// The date filter's button: the range or a placeholder, with a clear control while set.
class DateRangeButton : public QWidget {
    Q_OBJECT
public:
    DateRangeButton(std::optional<StockEntryFilter::DateRange> range, std::function<void()> onTap,
                    std::function<void()> onClear, QWidget* parent = nullptr);
    // "03/03/2025 – 09/03/2025"
    static QString formatDateRange(const StockEntryFilter::DateRange& range);
    QString text() const;
    QAbstractButton* clearButton() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<StockEntryFilter::DateRange> range_;
    std::function<void()> onTap_;
    AppLabel* label_;
    AppIconButton* clear_ = nullptr;
};

// Four equal chips: all, pending, verified, cancelled.
class StatusToggleGroup : public QWidget {
    Q_OBJECT
public:
    StatusToggleGroup(std::optional<StockEntryStatus> selected,
                      std::function<void(std::optional<StockEntryStatus>)> onChanged, QWidget* parent = nullptr);
    QList<QAbstractButton*> chips() const { return chips_; }

private:
    QList<QAbstractButton*> chips_;
};

// Supplier, date range and status filters of the receipts page, with a clear action while
// any of them is set. It shows and forwards only.
class StockEntryFilterBar : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::optional<StockEntryStatus>)> onStatus;
        std::function<void(std::optional<SupplierRef>)> onSupplier;
        std::function<void(std::optional<StockEntryFilter::DateRange>)> onDateRange;
        std::function<void()> onClear;
    };

    StockEntryFilterBar(std::shared_ptr<SuppliersCubit> suppliers, const StockEntryFilter& filter,
                        std::optional<SupplierRef> selectedSupplier, Callbacks callbacks, QWidget* parent = nullptr);

    static bool hasActiveFilters(const StockEntryFilter& filter);
    QWidget* clearAction() const { return clear_; }
    SupplierDropdown* supplierPicker() const { return supplier_; }
    DateRangeButton* dateButton() const { return date_; }
    StatusToggleGroup* statusToggles() const { return status_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> pickDateRange();
    void arrange(int width);

    StockEntryFilter filter_;
    Callbacks callbacks_;
    QWidget* box_;
    SupplierDropdown* supplier_;
    DateRangeButton* date_;
    StatusToggleGroup* status_;
    QWidget* clear_ = nullptr;
    int arrangedFor_ = -1;
};
