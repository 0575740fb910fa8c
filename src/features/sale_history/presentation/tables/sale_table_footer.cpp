#include "features/sale_history/presentation/tables/sale_table_footer.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/sale_history/presentation/tables/pagination_controls.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace sale_history {

SaleTableFooter::SaleTableFooter(int totalSales, int currentPage, int totalPages, int pageSize,
                                 std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent) {
    // The table is never narrower than 900, so the range and the pages always fit one line.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    const int start = currentPage * pageSize - (pageSize - 1);
    const int end = std::min(currentPage * pageSize, totalSales);
    range_ =
        new AppLabel(trKey("sales.showingResults",
                           {{"start", countText(start)}, {"end", countText(end)}, {"total", countText(totalSales)}}),
                     AppTextStyles::bodySmall(), this);
    range_->setColor(&AppThemeColors::onSurfaceVariant);
    pagination_ = new PaginationControls(currentPage, totalPages, std::move(onPage), this);
    row->addWidget(range_, 1);
    row->addWidget(pagination_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SaleTableFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::colors().surfaceContainerLow);
}

}  // namespace sale_history
