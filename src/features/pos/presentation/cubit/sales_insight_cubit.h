#pragma once

#include "core/state/cubit.h"
#include "features/pos/data/models/sales_insight.h"

#include <QCoro/QCoroTask>

#include <QDate>

#include <functional>
#include <memory>

class PosDatasource;

struct SalesInsightState {
    bool loaded = false;
    SalesInsight insight;

    bool operator==(const SalesInsightState&) const = default;
};

// Today's figures for the insight card, read from the stored sales.
class SalesInsightCubit : public Cubit<SalesInsightState> {
public:
    // `today` answers the local calendar date (the clock's unless a test sets one).
    using Today = std::function<QDate()>;
    explicit SalesInsightCubit(std::shared_ptr<PosDatasource> datasource, QObject* parent = nullptr, Today today = {});

    // A failed read keeps what is shown.
    QCoro::Task<> load();

private:
    std::shared_ptr<PosDatasource> datasource_;
    Today today_;
};
