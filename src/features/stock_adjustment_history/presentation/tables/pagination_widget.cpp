#include "features/stock_adjustment_history/presentation/tables/pagination_widget.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QEvent>
#include <QHBoxLayout>

namespace stock_adjustment_history {

namespace {

// A small bordered square with a chevron.
QAbstractButton* pageButton(const QString& icon, QWidget* parent) {
    auto* button = new AppIconButton(icon, 16, &AppThemeColors::onSurfaceVariant, parent);
    button->setPadding(6);
    button->setCornerRadius(6);
    // left without an action: the one list holds every row
    QObject::connect(button, &QAbstractButton::clicked, button, [] {});
    return button;
}

}  // namespace

PaginationWidget::PaginationWidget(int total, int pageSize, int currentPage, QWidget* parent)
    : QWidget(parent), total_(total), pageSize_(pageSize), currentPage_(currentPage) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(6);
    results_ = new AppLabel(QString(), AppTextStyles::bodySmall(), this);
    results_->setColor(&AppThemeColors::onSurfaceMuted);
    row->addWidget(results_, 1);

    previous_ = pageButton(QStringLiteral("chevron_left"), this);
    auto* previousBox = makeOutlinedBox(6, this);
    (new QHBoxLayout(previousBox))->addWidget(previous_);
    previousBox->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(previousBox);

    auto* pageBox = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().primary;
            d.radii = CornerRadii::all(6);
            return d;
        },
        this);
    auto* pageLayout = new QHBoxLayout(pageBox);
    pageLayout->setContentsMargins(10, 4, 10, 4);
    pageNumber_ = new AppLabel(QString(), AppTextStyles::bodySmall().withWeight(600), pageBox);
    pageNumber_->setColor(&AppThemeColors::onPrimary);
    pageNumber_->setAlignment(Qt::AlignHCenter);
    pageLayout->addWidget(pageNumber_);
    row->addWidget(pageBox);

    next_ = pageButton(QStringLiteral("chevron_right"), this);
    auto* nextBox = makeOutlinedBox(6, this);
    (new QHBoxLayout(nextBox))->addWidget(next_);
    nextBox->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(nextBox);
    refresh();
}

void PaginationWidget::setTotal(int total) {
    if (total == total_) return;
    total_ = total;
    refresh();
}

QString PaginationWidget::resultsText() const { return results_->text(); }

void PaginationWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) refresh();
}

void PaginationWidget::refresh() {
    const int start = total_ == 0 ? 0 : 1;
    const int end = qMin(pageSize_, total_);
    results_->setText(trKey("stockAdjustments.showingResults", {{QStringLiteral("start"), formatWhole(start)},
                                                                {QStringLiteral("end"), formatWhole(end)},
                                                                {QStringLiteral("total"), formatWhole(total_)}}));
    pageNumber_->setText(formatWhole(currentPage_));
}

}  // namespace stock_adjustment_history
