#include "features/sale_history/presentation/tables/pagination_controls.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace sale_history {

namespace {

class PageButton : public QAbstractButton {
public:
    PageButton(int page, bool current, QWidget* parent) : QAbstractButton(parent), current_(current) {
        setText(QString::number(page));
        setFixedSize(24, 24);
        setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppThemeColors& colors = AppTheme::colors();
        if (current_ || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(current_ ? colors.primary : colors.surfaceContainerHigh);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        painter.setFont(AppFonts::ui(12, current_ ? 700 : 500));
        painter.setPen(current_ ? colors.surface : colors.onSurface);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool current_;
};

}  // namespace

QList<int> PaginationControls::_visiblePages(int c, int n) {
    QList<int> pages;
    if (n <= 5) {
        for (int page = 1; page <= n; ++page) pages << page;
        return pages;
    }
    pages << 1;
    if (c > 3) pages << 0;
    const int from = std::max(2, std::min(c - 1, n - 1));
    const int to = std::max(2, std::min(c + 1, n - 1));
    for (int page = from; page <= to; ++page) pages << page;
    if (c < n - 2) pages << 0;
    pages << n;
    return pages;
}

PaginationControls::PaginationControls(int currentPage, int totalPages, std::function<void(int)> onPage,
                                       QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto chevron = [&](bool, bool enabled, int target) {
        auto* button = new AppIconButton(
            QStringLiteral("chevron_left"), 18,
            enabled ? ThemeColor(&AppThemeColors::onSurface) : ThemeColor(&AppThemeColors::cardBorder), this);
        button->setPadding(3);
        button->setEnabled(enabled);
        connect(button, &QAbstractButton::clicked, this, [onPage, target] { onPage(target); });
        return button;
    };
    previous_ = chevron(false, currentPage >= 2, currentPage - 1);
    row->addWidget(previous_);
    for (int page : _visiblePages(currentPage, totalPages)) {
        if (page == 0) {
            auto* gap = new AppLabel(trKey("common.paginationEllipsis"), AppTextStyles::bodySmall(), this);
            gap->setColor(&AppThemeColors::onSurfaceVariant);
            row->addWidget(gap);
            continue;
        }
        auto* button = new PageButton(page, page == currentPage, this);
        if (page != currentPage) connect(button, &QAbstractButton::clicked, this, [onPage, page] { onPage(page); });
        pages_ << button;
        row->addWidget(button);
    }
    next_ = chevron(true, currentPage < totalPages, currentPage + 1);
    row->addWidget(next_);
    pointChevrons();
}

void PaginationControls::pointChevrons() {
    // Previous points back along the reading direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    previous_->setIconName(rtl ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"));
    next_->setIconName(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"));
}

void PaginationControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) pointChevrons();
}

}  // namespace sale_history
