#pragma once

#include "core/database/kept_totals_notice.h"
#include "core/state/cubit.h"
#include "features/reports/presentation/cubit/base_report_state.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace reports {

// The state holder every report shares: filters, the load sequence and its states.
// Loads are counted: the answer of a load that a newer one has replaced is dropped, so the
// status stays loading until the newest answers and the rows always match the filters.
template <typename T>
class BaseReportCubit : public Cubit<BaseReportState<T>> {
public:
    using State = BaseReportState<T>;

    explicit BaseReportCubit(ReportClock clock = {}, QObject* parent = nullptr)
        : Cubit<State>(initialState(clock), parent), clock_(std::move(clock)) {
        // A report on screen reads again the kept totals rebuilt under it.
        QObject::connect(&KeptTotalsNotice::instance(), &KeptTotalsNotice::rebuilt, this, [this] {
            if (latestLoad() > 0 && !this->isClosed()) load();
        });
    }

    QCoro::Task<> load() {
        auto task = runLoad([this](ReportFilterState filters) { return fetchData(std::move(filters)); }, true);
        co_await task;
    }

    QCoro::Task<> refresh() {
        auto task = load();
        co_await task;
    }

    virtual QCoro::Task<> updateSearch(QString query) {
        this->emit(this->state().copyWith(std::nullopt, this->state().filters.copyWith(std::nullopt, query)));
        auto task = load();
        co_await task;
    }

    virtual QCoro::Task<> updateDateRange(ReportDateRange range) {
        this->emit(this->state().copyWith(std::nullopt, this->state().filters.copyWith(range)));
        auto task = load();
        co_await task;
    }

    virtual QCoro::Task<> updateExtraFilter(QString key, std::optional<QString> value) {
        this->emit(this->state().copyWith(std::nullopt, this->state().filters.withExtra(key, value)));
        auto task = load();
        co_await task;
    }

    virtual QCoro::Task<> updateOrigin(SaleOrigin origin) {
        this->emit(this->state().copyWith(std::nullopt, this->state().filters.withOrigin(origin)));
        auto task = load();
        co_await task;
    }

    virtual QCoro::Task<> resetFilters() {
        this->emit(this->state().copyWith(std::nullopt, ReportFilterState::initial(now())));
        auto task = load();
        co_await task;
    }

    // May throw; the load turns any exception into the error state with its text.
    virtual QCoro::Task<T> fetchData(ReportFilterState filters) = 0;
    virtual bool isEmptyResult(const T& data) const = 0;

    QDateTime now() const { return reportNow(clock_); }

protected:
    // One load under the current filters: the loading state, then fetch's answer as the data
    // or its exception's text as the error; an answer a newer load replaced is dropped.
    // answered() follows a whole load only.
    QCoro::Task<> runLoad(std::function<QCoro::Task<T>(ReportFilterState)> fetch, bool whole) {
        auto alive = this->lifeGuard();
        const std::uint64_t mine = beginLoad();
        this->emit(this->state().copyWith(ReportStatus::loading));
        const ReportFilterState filters = this->state().filters;
        std::optional<T> result;
        std::optional<QString> error;
        try {
            auto fetching = fetch(filters);
            result.emplace(co_await fetching);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        if (!*alive || !isLatestLoad(mine)) co_return;
        if (error) {
            this->emit(this->state().copyWith(ReportStatus::error, std::nullopt, std::nullopt, *error));
            co_return;
        }
        const ReportStatus status = isEmptyResult(*result) ? ReportStatus::empty : ReportStatus::loaded;
        this->emit(this->state().copyWith(status, std::nullopt, std::move(result)));
        if (whole && *alive && isLatestLoad(mine)) answered();
    }

    // A new load replaces every earlier one.
    std::uint64_t beginLoad() { return ++loadSerial_; }
    bool isLatestLoad(std::uint64_t serial) const { return serial == loadSerial_; }
    // The load running now (or the last one).
    std::uint64_t latestLoad() const { return loadSerial_; }
    // The latest load's answer has just become the state.
    virtual void answered() {}

private:
    static State initialState(const ReportClock& clock) {
        State state;
        state.filters = ReportFilterState::initial(reportNow(clock));
        return state;
    }

    ReportClock clock_;
    std::uint64_t loadSerial_ = 0;
};

}  // namespace reports
