#pragma once

#include "core/database/sale_origins.h"
#include "core/utils/api_result.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>

#include <functional>
#include <vector>

class FilterDropdown;
class QWidget;

// The till and shift filters of a page of sales: a dropdown of every till the file knows
// (all by default) and one of the chosen till's latest shifts (of this till while every
// till is shown), with "current shift". A till chosen starts again from every shift. The
// lists are read when made and whenever the till changes; the caller puts the dropdowns in
// its layout and keeps the origin in its state; this object goes with the till dropdown.
class SaleOriginFilters : public QObject {
public:
    static constexpr int kShiftsListed = 60;

    struct Options {
        std::function<QFuture<ApiResult<std::vector<SaleOrigins::Till>>>()> loadTills;
        std::function<QFuture<ApiResult<std::vector<SaleOrigins::ShiftEntry>>>(QString tillId, int limit)> loadShifts;
        std::function<void(const SaleOrigin&)> onChanged;
        SaleOrigin origin;
    };

    SaleOriginFilters(Options options, QWidget* parent);

    FilterDropdown* tillDropdown() const { return till_; }
    FilterDropdown* shiftDropdown() const { return shift_; }
    // Shows that origin (the shifts are read again when its till changed).
    void setOrigin(const SaleOrigin& origin);
    // Whether a list is still being read.
    bool isReading() const { return reading_ > 0; }
    // The short text of the origin for a heading ("Till T2 · Shift 4"); empty for none.
    QString describe() const;

private:
    QCoro::Task<> readTills();
    QCoro::Task<> readShifts();
    QString shiftsTill() const;
    void showSelection();
    void choose(const SaleOrigin& origin);

    Options options_;
    FilterDropdown* till_;
    FilterDropdown* shift_;
    std::vector<SaleOrigins::Till> tills_;
    std::vector<SaleOrigins::ShiftEntry> shifts_;
    QString shiftsOf_;  // the till whose shifts are listed
    int reading_ = 0;
    unsigned serial_ = 0;
};
