#include "features/reports/presentation/widgets/report_workspace.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/page_header.h"
#include "core/widgets/wrap_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace reports {

namespace {
constexpr int kNarrowBand = 900;
constexpr int kSideBySide = 1280;
}  // namespace

// ---- ReportBreadcrumb

ReportBreadcrumb::ReportBreadcrumb(const QString& label, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    root_ = new AppLabel(trKey("reports.workspace.breadcrumbRoot"), AppTextStyles::bodySmall(), this);
    root_->setColor(&AppThemeColors::onSurfaceVariant);
    row->addWidget(root_);
    auto* chevron = new MaterialIconView(QStringLiteral("chevron_right"), 16, &AppThemeColors::onSurfaceVariant, this);
    chevron_ = chevron;
    row->addWidget(chevron);
    label_ = new AppLabel(label, AppTextStyles::bodySmall().withWeight(600), this);
    label_->setColor(&AppThemeColors::primary);
    row->addWidget(label_);
    row->addStretch();
    const auto direction = [chevron] {
        chevron->setIcon(Localization::instance().isRightToLeft() ? QStringLiteral("chevron_left")
                                                                  : QStringLiteral("chevron_right"));
    };
    direction();
    connect(&Localization::instance(), &Localization::localeChanged, this, [this, direction] {
        root_->setText(trKey("reports.workspace.breadcrumbRoot"));
        direction();
    });
}

void ReportBreadcrumb::setLabel(const QString& label) { label_->setText(label); }
QString ReportBreadcrumb::rootText() const { return root_->text(); }
QString ReportBreadcrumb::label() const { return label_->text(); }

// ---- ReportHeaderBand

ReportHeaderBand::ReportHeaderBand(const QString& title, const QString& subtitle, ReportBreadcrumb* breadcrumb,
                                   QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent) {
    body_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    body_->setContentsMargins(24, 16, 24, 0);
    body_->setSpacing(12);
    header_ = new PageHeader(title, subtitle, {}, breadcrumb, this);
    actionsHost_ = new QWidget(this);
    actions_ = new WrapLayout(actionsHost_, 8, 8);
    actions_->setContentsMargins(0, 0, 0, 0);
    for (QWidget* action : actions) actions_->addWidget(action);
    hasActions_ = !actions.isEmpty();
    actionsHost_->setVisible(hasActions_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    relayout(true);
}

void ReportHeaderBand::setTitle(const QString& title, const QString& subtitle) {
    header_->setTitle(title);
    header_->setSubtitle(subtitle);
}

void ReportHeaderBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout(false);
}

void ReportHeaderBand::relayout(bool force) {
    const bool narrow = width() < kNarrowBand;
    if (!force && laidOut_ && narrow == narrow_) return;
    laidOut_ = true;
    narrow_ = narrow;
    while (body_->count() > 0) delete body_->takeAt(0);
    if (narrow) {
        body_->setDirection(QBoxLayout::TopToBottom);
        body_->addWidget(header_);
        if (hasActions_) {
            body_->addWidget(actionsHost_);
            body_->addSpacing(12);
        }
    } else {
        body_->setDirection(QBoxLayout::LeftToRight);
        body_->addWidget(header_, 1);
        if (hasActions_) body_->addWidget(actionsHost_, 0, Qt::AlignBottom);
        // The header keeps 16 px below itself; the actions line up with its text.
        body_->setAlignment(actionsHost_, Qt::AlignVCenter);
    }
    actions_->setRunAlignment(narrow ? Qt::AlignLeading : Qt::AlignTrailing);
    updateGeometry();
}

void ReportHeaderBand::paintEvent(QPaintEvent*) {
    const AppThemeColors& c = ThemeContext::colors(this);
    QPainter painter(this);
    painter.fillRect(rect(), c.surfaceContainerLowest);
    painter.fillRect(QRect(0, height() - 1, width(), 1), c.panelBorder);
}

// ---- ReportWorkspace

ReportWorkspace::ReportWorkspace(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    band_ = new ReportHeaderBand(options_.title, options_.subtitle, options_.breadcrumb, options_.actions, this);
    outer->addWidget(band_);

    scroll_ = makeScrollArea(Qt::Vertical, this);
    content_ = new QWidget();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    if (options_.filterBar) column->addWidget(options_.filterBar);
    if (options_.summaryCards) column->addWidget(options_.summaryCards);
    block_ = new QWidget(content_);
    blockLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, block_);
    blockLayout_->setContentsMargins(0, 0, 0, 0);
    blockLayout_->setSpacing(16);
    if (options_.chartCard) options_.chartCard->setParent(block_);
    if (options_.table) options_.table->setParent(block_);
    column->addWidget(block_);
    if (options_.pagination) column->addWidget(options_.pagination);
    column->addStretch();
    scroll_->setWidget(content_);
    makeScrollAreaTransparent(scroll_);
    outer->addWidget(scroll_, 1);
    block_->installEventFilter(this);
    relayout(true);
}

void ReportWorkspace::setTitle(const QString& title, const QString& subtitle) { band_->setTitle(title, subtitle); }

bool ReportWorkspace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == block_ && event->type() == QEvent::Resize) relayout(false);
    return QWidget::eventFilter(watched, event);
}

void ReportWorkspace::relayout(bool force) {
    const bool beside = chartBesideAt(block_->width(), options_.chartCard != nullptr, options_.chartBesideTable);
    if (!force && laidOut_ && beside == beside_) return;
    laidOut_ = true;
    beside_ = beside;
    while (blockLayout_->count() > 0) delete blockLayout_->takeAt(0);
    if (beside) {
        // Widths 1 : 2, both as tall as the taller one.
        blockLayout_->setDirection(QBoxLayout::LeftToRight);
        blockLayout_->addWidget(options_.chartCard, 1);
        blockLayout_->addWidget(options_.table, 2);
    } else {
        blockLayout_->setDirection(QBoxLayout::TopToBottom);
        if (options_.chartCard) blockLayout_->addWidget(options_.chartCard);
        if (options_.table) blockLayout_->addWidget(options_.table);
    }
}

}  // namespace reports
