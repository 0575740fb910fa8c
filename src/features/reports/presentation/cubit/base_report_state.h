#pragma once

#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/presentation/cubit/report_status.h"

#include <QString>

#include <optional>

namespace reports {

// The state of one report. No equality of its own: every emitted state is a new one.
template <typename T>
struct BaseReportState {
    ReportStatus status = ReportStatus::initial;
    ReportFilterState filters;
    std::optional<T> data;  // the last successful result
    std::optional<QString> errorMessage;

    // Absent arguments keep status, filters and data; the message is never carried over.
    BaseReportState copyWith(std::optional<ReportStatus> status = std::nullopt,
                             std::optional<ReportFilterState> filters = std::nullopt,
                             std::optional<T> data = std::nullopt,
                             std::optional<QString> errorMessage = std::nullopt) const {
        BaseReportState next;
        next.status = status ? *status : this->status;
        next.filters = filters ? std::move(*filters) : this->filters;
        next.data = data ? std::move(data) : this->data;
        next.errorMessage = std::move(errorMessage);
        return next;
    }
};

}  // namespace reports
