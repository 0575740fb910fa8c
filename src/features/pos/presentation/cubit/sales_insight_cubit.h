#pragma once

#include "core/state/cubit.h"
#include "features/pos/data/models/sales_insight.h"

#include <QCoro/QCoroTask>

#include <memory>

class PosRepository;

struct SalesInsightState {
    bool loaded = false;
    SalesInsight insight;

    bool operator==(const SalesInsightState&) const = default;
};

// Today's figures for the insight card, read from the stored sales.
class SalesInsightCubit : public Cubit<SalesInsightState> {
public:
    explicit SalesInsightCubit(std::shared_ptr<PosRepository> repository, QObject* parent = nullptr);

    // A failed read keeps what is shown.
    QCoro::Task<> load();

private:
    std::shared_ptr<PosRepository> repository_;
};
