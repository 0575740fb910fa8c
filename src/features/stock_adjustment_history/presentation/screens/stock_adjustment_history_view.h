#pragma once

#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/stock_adjustment_history/presentation/dialogs/adjustment_details_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ProgressSpinner;
class QStackedWidget;

namespace stock_adjustment_history {

class AdjustmentDetailsSection;
class AdjustmentTableSection;
class ErrorState;
class FiltersSection;
class HistoryHeader;

// The history page's body: a spinner while loading, the error with retry, or the header,
// filters and table, with the selected adjustment beside them (wider than 1200) or in a
// dialog (otherwise).
class StockAdjustmentHistoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 1200;

    StockAdjustmentHistoryView(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, std::function<void()> onCreate,
                               QWidget* parent = nullptr,
                               AdjustmentDetailsContent::ContinueEditing onContinueEditing = {});

    enum class Shown { loading, error, content };
    Shown shown() const;
    bool isWide() const { return width() > kWideAbove; }
    ErrorState* errorState() const { return error_; }
    HistoryHeader* header() const { return header_; }
    FiltersSection* filters() const { return filters_; }
    AdjustmentTableSection* tableSection() const { return table_; }
    AdjustmentDetailsSection* sidePanel() const { return panel_; }
    AdjustmentDetailsDialog* openDialog() const { return dialog_; }
    ProgressSpinner* spinner() const { return spinner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void updatePanel();
    void openDetailsDialog(const AdjustmentModel& adjustment);

    AdjustmentDetailsContent::ContinueEditing onContinueEditing_;
    std::shared_ptr<StockAdjustmentHistoryCubit> cubit_;
    QStackedWidget* stack_;
    QWidget* loading_;
    ProgressSpinner* spinner_;
    ErrorState* error_;
    QWidget* content_;
    QWidget* main_;
    HistoryHeader* header_;
    FiltersSection* filters_;
    AdjustmentTableSection* table_;
    AdjustmentDetailsSection* panel_ = nullptr;
    QPointer<AdjustmentDetailsDialog> dialog_;
    std::optional<StockAdjustmentHistoryStatus> shownStatus_;
    std::optional<QString> shownSelection_;
};

}  // namespace stock_adjustment_history
