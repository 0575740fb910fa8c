#pragma once

#include "core/documents/document_actions.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class PageHeader;
class QMenu;

namespace stock_adjustment_history {

class StockAdjustmentHistoryCubit;

// The page title with refresh, export and create.
class HistoryHeader : public QWidget {
    Q_OBJECT
public:
    HistoryHeader(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, std::function<void()> onCreate,
                  QWidget* parent = nullptr);

    PageHeader* pageHeader() const { return header_; }
    AppButton* refreshButton() const { return refresh_; }
    AppButton* exportButton() const { return export_; }
    AppButton* createButton() const { return create_; }

    QMenu* exportMenu() const { return exportMenu_; }
    // Asks the administrator password; then writes the adjustments the filters keep, one
    // row per line, as CSV or Excel.
    QCoro::Task<> exportHistory(Documents::TableFormat format);

private:
    std::shared_ptr<StockAdjustmentHistoryCubit> cubit_;
    PageHeader* header_;
    AppButton* refresh_;
    AppButton* export_;
    AppButton* create_;
    QMenu* exportMenu_;
};

}  // namespace stock_adjustment_history
