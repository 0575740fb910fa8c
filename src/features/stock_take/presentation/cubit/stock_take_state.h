#pragma once

#include "features/stock_take/data/models/stock_take_model.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace stock_take {

enum class StockTakeStatus { initial, loading, ready, failure };
// What the last action did, for the one-off reactions of the screen.
enum class StockTakeAction { none, started, counted, posted, refused };

struct StockTakeState {
    StockTakeStatus status = StockTakeStatus::initial;
    StockTakeAction action = StockTakeAction::none;
    QList<ScopeChoice> scopes;
    QList<StockTakeSummary> takes;
    // The open count; shared, as every scan publishes a new state.
    std::shared_ptr<const StockTake> current;
    bool reviewing = false;
    QString lastCounted;  // the product the last scan or typed count changed
    QString messageKey;   // translation key of the last refusal or failure
    QString detail;       // the failure's own text, when it has no key
    int serial = 0;       // counts the actions, so the same refusal twice shows twice
};

}  // namespace stock_take
