#include "features/sale_history/presentation/tables/sale_table_header.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "features/sale_history/presentation/tables/sale_table_columns.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace sale_history {

namespace {

AppTextStyle headerStyle() { return AppTextStyles::caption().withWeight(600).withLetterSpacing(0.3); }

// A label with a 12-pixel arrow, in the primary colour while its column sorts the list.
class HeaderCell : public QAbstractButton {
public:
    HeaderCell(const QString& label, bool active, bool ascending, QWidget* parent)
        : QAbstractButton(parent), active_(active), ascending_(ascending) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setToolTip(label);
    }

    QSize sizeHint() const override { return {60, 20}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppThemeColors& colors = AppTheme::colors();
        const QFont font = headerStyle().font;
        painter.setFont(font);
        const QColor textColor = active_ ? colors.primary : colors.onSurfaceVariant;
        const QColor arrowColor = active_ ? colors.primary : colors.cardBorder;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int arrow = 12;
        const int spacing = 4;
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, std::max(0, width() - arrow - spacing));
        const int textWidth = metrics.horizontalAdvance(shown);
        QRect textRect(rtl ? width() - textWidth : 0, 0, textWidth, height());
        QRect arrowRect(rtl ? textRect.left() - spacing - arrow : textRect.right() + spacing + 1,
                        (height() - arrow) / 2, arrow, arrow);
        painter.setPen(textColor);
        painter.drawText(textRect, Qt::AlignVCenter, shown);
        const QString icon = active_ && ascending_ ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward");
        MaterialIcons::paint(painter, arrowRect, icon, arrowColor, arrow);
    }

private:
    bool active_;
    bool ascending_;
};

}  // namespace

SaleTableHeader::SaleTableHeader(SortColumn sortColumn, SortDirection sortDirection,
                                 std::function<void(SortColumn)> onSort, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    const std::pair<const char*, SortColumn> sortable[] = {
        {"sales.colSaleId", SortColumn::saleId},           {"sales.dateTimeLabel", SortColumn::dateTime},
        {"sales.colItems", SortColumn::itemsCount},        {"sales.colQty", SortColumn::quantity},
        {"sales.colTotalAmount", SortColumn::totalAmount},
    };
    QWidget* cells[kSaleColumnCount];
    int i = 0;
    for (const auto& [key, column] : sortable) {
        auto* cell = new HeaderCell(trKey(key), column == sortColumn, sortDirection == SortDirection::ascending, this);
        connect(cell, &QAbstractButton::clicked, this, [onSort, column] { onSort(column); });
        cells_ << cell;
        cells[i++] = cell;
    }
    for (const char* key : {"sales.colPayment", "sales.colCashier"}) {
        auto* label = new AppLabel(trKey(key), headerStyle(), this);
        label->setColor(&AppThemeColors::onSurfaceVariant);
        cells[i++] = label;
    }
    addSaleCells(row, cells);
    row->addSpacing(kChevronWidth);
}

void SaleTableHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::colors().surfaceContainerLow);
}

}  // namespace sale_history
