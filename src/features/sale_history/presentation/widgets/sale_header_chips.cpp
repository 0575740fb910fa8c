#include "features/sale_history/presentation/widgets/sale_header_chips.h"

#include "core/components/desktop_detail_dialog.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "features/pos/data/models/sale_number.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace sale_history {

namespace {
QFont pillFont() { return AppFonts::ui(12, 600); }
}  // namespace

SaleStatusPill::SaleStatusPill(SaleStatus status, QWidget* parent) : QWidget(parent), status_(status) {
    switch (status) {
    case SaleStatus::completed: label_ = trKey("sales.statusCompleted"); break;
    case SaleStatus::refunded: label_ = trKey("sales.statusRefunded"); break;
    case SaleStatus::cancelled: label_ = trKey("sales.statusCancelled"); break;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SaleStatusPill::sizeHint() const { return {QFontMetrics(pillFont()).horizontalAdvance(label_) + 24, 28}; }

void SaleStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeColors& colors = AppTheme::colors();
    QColor background = colors.successContainer;
    QColor text = colors.success;
    if (status_ == SaleStatus::refunded) {
        background = colors.warningContainer;
        text = colors.warning;
    } else if (status_ == SaleStatus::cancelled) {
        background = colors.errorContainer;
        text = colors.error;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(pillFont());
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, label_);
}

QList<QWidget*> SaleHeaderChips::build(const SaleModel& sale) {
    return {new DetailHeaderChip(QStringLiteral("receipt"), pos::saleNumber(sale.saleId, sale.number)),
            new DetailHeaderChip(QStringLiteral("calendar_today"), formatSaleDate(sale.createdAt)),
            new DetailHeaderChip(QStringLiteral("person"), Cashier::shown(sale.cashierName)),
            new SaleStatusPill(sale.status)};
}

}  // namespace sale_history
