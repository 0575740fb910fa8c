#pragma once

namespace reports {

enum class ReportStatus { initial, loading, loaded, empty, error };

}  // namespace reports
