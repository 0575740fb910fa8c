#pragma once

#include "core/state/cubit.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace stock_adjustment {

class StockAdjustmentDatasource;

// The adjustment being edited, in memory only until completeAdjustment writes it. Every
// operation but initialize does nothing before initialize.
class StockAdjustmentCubit : public Cubit<StockAdjustmentState> {
public:
    explicit StockAdjustmentCubit(std::shared_ptr<StockAdjustmentDatasource> datasource, QObject* parent = nullptr);

    static constexpr const char* kNoReasonMessage = "you should choose a reason.";
    static constexpr const char* kNoQuantityMessage = "Add at least one quantity adjustment before completing.";
    static constexpr const char* kCompletedMessage = "Stock adjustment completed successfully.";

    void initialize();
    // A product already on a line adds nothing.
    void addProduct(const StockAdjustmentItemModel& item);
    void removeProduct(const QString& rowId);
    // A scan of the product: its line gains the units, or is added with them.
    void addScanned(const StockAdjustmentItemModel& item, qint64 quantity);
    // A quantity beyond the shared input limit changes nothing.
    void updateAdjustmentQty(const QString& rowId, qint64 quantity);
    void updateReason(std::optional<AdjustmentReason> reason);
    // The same line again clears the selection.
    void selectRow(const QString& rowId);
    // Replaces the adjustment by the stored draft with that id (its lines and reason), or
    // shows an error when there is none.
    QCoro::Task<> loadDraft(QString id);
    // Only a flag for a new adjustment; a stored draft is written back in place.
    QCoro::Task<> saveDraft();
    void discardDraft();
    void requestCompleteAdjustment();
    void dismissCompleteDialog();
    // Refused while a write runs. The state after the write derives from the one at its start;
    // after a successful write it holds a new empty draft, with nothing unsaved.
    QCoro::Task<> completeAdjustment();
    void clearSuccessMessage();
    void clearErrorMessage();

private:
    const StockAdjustmentLoaded* loaded() const { return std::get_if<StockAdjustmentLoaded>(&state()); }
    void emitChanged(const StockAdjustmentLoadedChanges& changes);

    std::shared_ptr<StockAdjustmentDatasource> datasource_;
};

}  // namespace stock_adjustment
