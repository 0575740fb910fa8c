#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"

#include "core/format/negative_stock.h"
#include "core/format/number_input.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/services/stock_alerts/stock_alerts.h"
#include "core/state/settled.h"
#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <exception>

namespace stock_adjustment {

StockAdjustmentCubit::StockAdjustmentCubit(std::shared_ptr<StockAdjustmentDatasource> datasource, QObject* parent)
    : Cubit(StockAdjustmentInitial{}, parent), datasource_(std::move(datasource)) {}

void StockAdjustmentCubit::emitChanged(const StockAdjustmentLoadedChanges& changes) {
    if (const auto* current = loaded()) emit(current->copyWith(changes));
}

void StockAdjustmentCubit::initialize() { emit(StockAdjustmentLoaded{.adjustment = StockAdjustmentModel::draft()}); }

void StockAdjustmentCubit::addProduct(const StockAdjustmentItemModel& item) {
    const auto* current = loaded();
    if (!current) return;
    const auto& items = current->adjustment.items;
    if (std::any_of(items.begin(), items.end(), [&](const auto& line) { return line.productId == item.productId; }))
        return;
    auto next = items;
    next.append(item.copyWith(0));
    emitChanged({.adjustment = current->adjustment.copyWith({.items = next}), .isDraftSaved = false});
}

void StockAdjustmentCubit::addScanned(const StockAdjustmentItemModel& item, qint64 quantity) {
    const auto* current = loaded();
    if (!current || quantity < 1) return;
    constexpr auto limit = static_cast<qint64>(NumberInput::kLimit);
    auto next = current->adjustment.items;
    auto line = std::find_if(next.begin(), next.end(), [&](const auto& l) { return l.productId == item.productId; });
    if (line == next.end()) {
        next.append(item.copyWith(0));
        line = next.end() - 1;
    }
    if (line->adjustmentQuantity + quantity >= limit) return;
    *line = line->copyWith(line->adjustmentQuantity + quantity);
    emitChanged({.adjustment = current->adjustment.copyWith({.items = next}), .isDraftSaved = false});
}

void StockAdjustmentCubit::removeProduct(const QString& rowId) {
    const auto* current = loaded();
    if (!current) return;
    QList<StockAdjustmentItemModel> next;
    for (const auto& line : current->adjustment.items)
        if (line.id != rowId) next.append(line);
    emitChanged({.adjustment = current->adjustment.copyWith({.items = next}),
                 .isDraftSaved = false,
                 .clearSelectedRow = current->selectedRowId == rowId});
}

void StockAdjustmentCubit::updateAdjustmentQty(const QString& rowId, qint64 quantity) {
    const auto* current = loaded();
    if (!current) return;
    // The field refuses these first; the bound keeps every total within 64 bits.
    constexpr auto limit = static_cast<qint64>(NumberInput::kLimit);
    if (quantity <= -limit || quantity >= limit) return;
    QList<StockAdjustmentItemModel> next;
    for (const auto& line : current->adjustment.items) next.append(line.id == rowId ? line.copyWith(quantity) : line);
    emitChanged({.adjustment = current->adjustment.copyWith({.items = next}), .isDraftSaved = false});
}

void StockAdjustmentCubit::updateReason(std::optional<AdjustmentReason> reason) {
    const auto* current = loaded();
    if (!current) return;
    emitChanged({.adjustment = current->adjustment.copyWith({.reason = reason, .clearReason = !reason}),
                 .isDraftSaved = false});
}

void StockAdjustmentCubit::selectRow(const QString& rowId) {
    const auto* current = loaded();
    if (!current) return;
    if (current->selectedRowId == rowId)
        emitChanged({.clearSelectedRow = true});
    else
        emitChanged({.selectedRowId = rowId});
}

QCoro::Task<> StockAdjustmentCubit::loadDraft(QString id) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    if (!loaded()) initialize();
    auto reading = datasource->readDraft(id);
    const ApiResult<std::optional<StockAdjustmentModel>> result = co_await reading;
    if (!*alive) co_return;
    if (result.isFailure()) {
        emitChanged({.errorMessage = result.error().message});
    } else if (!result.data()) {
        emitChanged({.errorMessage = trKey("stockAdjustments.draftNoLongerStored")});
    } else {
        emitChanged({.adjustment = *result.data(),
                     .isDraftSaved = true,
                     .isStoredDraft = true,
                     .showCompleteDialog = false,
                     .clearSelectedRow = true});
    }
}

QCoro::Task<> StockAdjustmentCubit::saveDraft() {
    auto alive = lifeGuard();
    const auto* current = loaded();
    if (!current) co_return;
    if (!current->isStoredDraft) {
        emitChanged({.isDraftSaved = true});
        co_return;
    }
    // The stored row needs its reason.
    if (!current->adjustment.reason) {
        emitChanged({.errorMessage = QString::fromLatin1(kNoReasonMessage)});
        co_return;
    }
    if (current->isSaving) co_return;
    const StockAdjustmentModel draft = current->adjustment;
    auto datasource = datasource_;
    emitChanged({.isSaving = true});
    auto writing = datasource->saveDraft(draft);
    const ApiResult<bool> result = co_await writing;
    if (!*alive) co_return;
    if (result.isSuccess())
        emitChanged({.isSaving = false, .isDraftSaved = true});
    else
        emitChanged({.isSaving = false, .errorMessage = result.error().message});
}

void StockAdjustmentCubit::discardDraft() {
    emitChanged({.adjustment = StockAdjustmentModel::draft(QDateTime::currentDateTime()),
                 .isDraftSaved = false,
                 .isStoredDraft = false,
                 .clearSelectedRow = true});
}

void StockAdjustmentCubit::requestCompleteAdjustment() {
    const auto* current = loaded();
    if (!current) return;
    if (!current->adjustment.reason) {
        emitChanged({.errorMessage = QString::fromLatin1(kNoReasonMessage)});
        return;
    }
    const auto& items = current->adjustment.items;
    if (std::any_of(items.begin(), items.end(), [](const auto& line) { return line.adjustmentQuantity != 0; }))
        emitChanged({.showCompleteDialog = true});
    else
        emitChanged({.errorMessage = QString::fromLatin1(kNoQuantityMessage)});
}

void StockAdjustmentCubit::dismissCompleteDialog() { emitChanged({.showCompleteDialog = false}); }

QCoro::Task<> StockAdjustmentCubit::completeAdjustment() {
    // The checks and the saving flag happen at the call, so a second call finds the flag and
    // a page left after the password was given still gets its write. Lines are queued in
    // order at once and awaited before the write.
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto started = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: START"));
    const auto* current = loaded();
    if (!current) {
        auto none = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: loaded is null, returning"));
        co_await started;
        co_await none;
        co_return;
    }
    const StockAdjustmentLoaded atStart = *current;
    if (atStart.isSaving) {
        auto busy = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: already saving, returning"));
        co_await started;
        co_await busy;
        co_return;
    }
    if (!atStart.adjustment.reason) {
        auto noReason = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: no reason, returning"));
        emitChanged({.showCompleteDialog = false, .errorMessage = QString::fromLatin1(kNoReasonMessage)});
        co_await started;
        co_await noReason;
        co_return;
    }
    auto savingLine = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: emitting isSaving=true"));
    emit(atStart.copyWith({.isSaving = true}));
    co_await started;
    co_await savingLine;

    const StockAdjustmentModel completed = atStart.adjustment.copyWith({.status = AdjustmentStatus::completed});
    auto calling =
        DebugLogger::logAwaited(QStringLiteral("completeAdjustment: calling datasource.insertStockAdjustment"));
    co_await calling;
    auto write = settled(datasource->insertStockAdjustment(completed));
    const ApiResult<bool> result = co_await write;
    auto returned = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: datasource call returned, response=") +
                                            result.toString());
    co_await returned;

    if (result.isSuccess()) {
        QList<StockAlerts::Change> changed;
        for (const StockAdjustmentItemModel& line : completed.items)
            changed.append({line.productId, double(line.adjustmentQuantity)});
        StockAlerts::instance().afterWrite(std::move(changed));
        auto branch =
            DebugLogger::logAwaited(QStringLiteral("completeAdjustment: SUCCESS branch, emitting final state"));
        co_await branch;
        // The stored adjustment is done with: the editor goes on with a new one, so a
        // second completion cannot send the same id again.
        if (*alive)
            emit(atStart.copyWith({.adjustment = StockAdjustmentModel::draft(QDateTime::currentDateTime()),
                                   .isSaving = false,
                                   .isDraftSaved = true,
                                   .isStoredDraft = false,
                                   .showCompleteDialog = false,
                                   .successMessage = QString::fromLatin1(kCompletedMessage),
                                   .clearSelectedRow = true}));
    } else {
        const QString message = NegativeStock::userMessage(result.error());
        auto branch = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: FAILURE branch, error=") + message);
        co_await branch;
        if (*alive) emit(atStart.copyWith({.isSaving = false, .showCompleteDialog = false, .errorMessage = message}));
    }
    auto ended = DebugLogger::logAwaited(QStringLiteral("completeAdjustment: END"));
    co_await ended;
}

void StockAdjustmentCubit::clearSuccessMessage() { emitChanged({.clearSuccessMessage = true}); }

void StockAdjustmentCubit::clearErrorMessage() { emitChanged({.clearErrorMessage = true}); }

}  // namespace stock_adjustment
