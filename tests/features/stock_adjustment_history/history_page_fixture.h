#pragma once

#include "history_fixture.h"

#include "core/storage/box_store.h"

#include "support/test_admin_lock.h"

#include "support/test_env.h"

#include <QWidget>

#include <memory>

class HomeCubit;

namespace stock_adjustment_history {
class AdjustmentRow;
class StockAdjustmentHistory;
class StockAdjustmentHistoryView;
}  // namespace stock_adjustment_history

// The history page over a real database, in a shown window, with the registry and the
// administrator lock wired as the application does.
class HistoryPageFixture : public HistoryFixture {
protected:
    HistoryPageFixture();
    ~HistoryPageFixture() override;

    // Opens the page with the view exactly `size` wide and waits for the first result.
    stock_adjustment_history::StockAdjustmentHistory* openPage(QSize size = QSize(1280, 760),
                                                               std::shared_ptr<HomeCubit> home = {});
    stock_adjustment_history::StockAdjustmentHistoryView* view() const;
    // Scrolls the row into view and clicks it.
    void clickRow(std::size_t index);
    stock_adjustment_history::AdjustmentRow* rowWidget(std::size_t index);
    // Answers the open administrator password dialog: with this password (Return), or by
    // cancelling when it is empty. A wrong password leaves the dialog open; it is then cancelled.
    bool answerAdminPassword(const QString& password);
    QString snackText() const;
    void waitForResult();

    static constexpr const char* kAdminPassword = TestAdminLock::kPassword;
    TestAdminLock adminLock;
    std::unique_ptr<QWidget> window;
    stock_adjustment_history::StockAdjustmentHistory* page = nullptr;
};
