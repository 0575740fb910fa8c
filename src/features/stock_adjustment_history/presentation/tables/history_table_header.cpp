#include "features/stock_adjustment_history/presentation/tables/history_table_header.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"

#include <QHBoxLayout>

namespace stock_adjustment_history {

HistoryTableHeader::HistoryTableHeader(QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox&) {
              BoxDecoration d;
              d.fill = AppTheme::colors().surfaceBright;
              return d;
          },
          parent) {
    static const std::array<const char*, 8> keys{"stockAdjustments.colId",        "stockAdjustments.colDateTime",
                                                 "stockAdjustments.colReason",    "stockAdjustments.colProducts",
                                                 "stockAdjustments.colQtyChange", "stockAdjustments.colValue",
                                                 "stockAdjustments.colCreatedBy", "stockAdjustments.colStatus"};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHistoryRowPadding, 12, kHistoryRowPadding, 12);
    row->setSpacing(kHistoryCellSpacing);
    for (int i = 0; i < 8; ++i) {
        auto* label = new AppLabel(trKey(keys[i]).toUpper(), AppTextStyles::caption(), this);
        label->setColor(&AppThemeColors::onSurfaceMuted);
        label->setToolTipMode(AppLabel::ToolTipMode::always);
        if (i == 5) label->setAlignment(Qt::AlignHCenter);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        labels_[i] = label;
        row->addWidget(label, kHistoryColumnFlex[i]);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QStringList HistoryTableHeader::headings() const {
    QStringList texts;
    for (const AppLabel* label : labels_) texts << label->text();
    return texts;
}

}  // namespace stock_adjustment_history
