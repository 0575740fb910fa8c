#pragma once

#include "core/widgets/decorated_box.h"

#include <array>

class AppLabel;
class QBoxLayout;

namespace stock_adjustment_history {

// The flex factors of the eight columns, shared by the heading and the rows.
inline constexpr std::array<int, 8> kHistoryColumnFlex{3, 3, 3, 2, 2, 3, 3, 2};
inline constexpr int kHistoryCellSpacing = 12;
inline constexpr int kHistoryRowPadding = 16;

// The table's heading row: column names in capitals.
class HistoryTableHeader : public DecoratedBox {
    Q_OBJECT
public:
    explicit HistoryTableHeader(QWidget* parent = nullptr);
    QStringList headings() const;

private:
    std::array<AppLabel*, 8> labels_{};
};

}  // namespace stock_adjustment_history
