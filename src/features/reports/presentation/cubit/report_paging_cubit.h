#pragma once

#include "features/reports/presentation/cubit/base_report_cubit.h"

#include <QFuture>

#include <functional>
#include <optional>

namespace reports {

// What an export reads: every row a holder's filters keep, each handed to onRow on the
// database worker; the filters (and sort) are those of the moment it was made.
template <typename Row>
using ReportRowStream = std::function<QFuture<void>(std::function<void(const Row&)>)>;

// Paging and sorting shared by the eight report holders. Each holder states which filter
// changes keep its page and which extra key its filter always writes.
template <typename T>
class ReportPagingCubit : public BaseReportCubit<T> {
public:
    struct Rules {
        // The period changes with the page kept (reports without a date filter).
        bool dateRangeKeepsPage = false;
        // The one extra key the holder's filter writes whatever key it is given (page back
        // to 1); none: the caller's key is stored and the page kept.
        std::optional<QString> extraKey;
    };

    int page() const { return page_; }
    const std::optional<QString>& sortKey() const { return sortKey_; }
    bool ascending() const { return ascending_; }

    // No bounds check: a page past the end loads empty.
    virtual QCoro::Task<> changePage(int page) {
        page_ = page;
        auto task = this->load();
        co_await task;
    }

    QCoro::Task<> updateSearch(QString query) override {
        page_ = 1;
        auto task = BaseReportCubit<T>::updateSearch(query);
        co_await task;
    }

    QCoro::Task<> updateDateRange(ReportDateRange range) override {
        if (!rules_.dateRangeKeepsPage) page_ = 1;
        auto task = BaseReportCubit<T>::updateDateRange(range);
        co_await task;
    }

    QCoro::Task<> updateExtraFilter(QString key, std::optional<QString> value) override {
        if (rules_.extraKey) {
            page_ = 1;
            key = *rules_.extraKey;
        }
        auto task = BaseReportCubit<T>::updateExtraFilter(key, value);
        co_await task;
    }

    QCoro::Task<> updateOrigin(SaleOrigin origin) override {
        page_ = 1;
        auto task = BaseReportCubit<T>::updateOrigin(origin);
        co_await task;
    }

    QCoro::Task<> resetFilters() override {
        page_ = 1;
        sortKey_.reset();
        ascending_ = ascendingByDefault_;
        auto task = BaseReportCubit<T>::resetFilters();
        co_await task;
    }

protected:
    ReportPagingCubit(Rules rules, ReportClock clock, QObject* parent)
        : BaseReportCubit<T>(std::move(clock), parent), rules_(std::move(rules)) {}

    // The direction before any sort is chosen (a log reads newest first).
    void setAscendingByDefault(bool ascending) {
        ascendingByDefault_ = ascending;
        if (!sortKey_) ascending_ = ascending;
    }

    // The same key again flips the direction; a new key sorts ascending. Back to page 1.
    void applySort(const QString& key) {
        if (sortKey_ == key) {
            ascending_ = !ascending_;
        } else {
            sortKey_ = key;
            ascending_ = true;
        }
        page_ = 1;
    }

    void setPage(int page) { page_ = page; }

private:
    Rules rules_;
    int page_ = 1;
    std::optional<QString> sortKey_;
    bool ascending_ = true;
    bool ascendingByDefault_ = true;
};

}  // namespace reports
