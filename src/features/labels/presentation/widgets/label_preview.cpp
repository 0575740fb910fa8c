#include "features/labels/presentation/widgets/label_preview.h"

#include "features/labels/presentation/documents/label_document.h"

#include <QPainter>

namespace labels {

LabelPreview::LabelPreview(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LabelPreview::setContent(const LabelLayout& layout, std::vector<LabelItem> labels) {
    layout_ = layout;
    // One page is all that shows.
    const std::size_t shown = std::size_t(std::max(0, layout.labelsPerPage()));
    if (labels.size() > shown) labels.resize(shown);
    labels_ = LabelDocument::withPriceTexts(std::move(labels));
    update();
}

void LabelPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF page = layout_.pageSize();
    if (page.isEmpty() || !layout_.problem().isEmpty()) return;
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    const double scale = std::min(area.width() / page.width(), area.height() / page.height());
    const QSizeF drawn = page * scale;
    const QRectF sheet(area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2, drawn.width(),
                       drawn.height());
    painter.fillRect(sheet.translated(2, 3), QColor(0, 0, 0, 40));
    painter.save();
    painter.translate(sheet.topLeft());
    painter.scale(scale, scale);
    LabelDocument::paintPage(painter, layout_, labels_, 0);
    // The labels' edges, as the sheet's die cut shows them; not printed.
    painter.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 0));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < layout_.labelsPerPage(); ++i) painter.drawRect(layout_.labelRect(i));
    painter.restore();
}

}  // namespace labels
