#include "core/widgets/page_header.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/responsive.h"
#include "core/widgets/wrap_layout.h"

#include <QVBoxLayout>

PageHeader::PageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                       QWidget* breadcrumb, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    outer->setSpacing(0);
    if (breadcrumb) {
        outer->addWidget(breadcrumb);
        outer->addSpacing(8);
    }

    titleColumn_ = new QWidget(this);
    auto* titles = new QVBoxLayout(titleColumn_);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    title_ = new AppLabel(title, AppTextStyles::headline().withWeight(600), titleColumn_);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setToolTipMode(AppLabel::ToolTipMode::always);
    titles->addWidget(title_);
    subtitle_ = new AppLabel(subtitle, AppTextStyles::bodySmall(), titleColumn_);
    subtitle_->setColor(&AppThemeColors::onSurfaceVariant);
    subtitle_->setMaxLines(2);
    subtitle_->setToolTipMode(AppLabel::ToolTipMode::always);
    subtitle_->setVisible(!subtitle.isEmpty());
    titles->addWidget(subtitle_);

    actionsHost_ = new QWidget(this);
    actionsLayout_ = new WrapLayout(actionsHost_, 8, 8);

    auto* bodyHost = new QWidget(this);
    body_ = new QBoxLayout(QBoxLayout::LeftToRight, bodyHost);
    body_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bodyHost);

    setActions(actions);
    new WindowSizeWatcher(this, [this] { relayout(); });
    relayout(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PageHeader::setTitle(const QString& title) { title_->setText(title); }

void PageHeader::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void PageHeader::setActions(const QList<QWidget*>& actions) {
    for (QWidget* old : actions_) {
        if (!actions.contains(old)) old->deleteLater();
    }
    while (QLayoutItem* item = actionsLayout_->takeAt(0)) delete item;
    actions_ = actions;
    for (QWidget* action : actions_) actionsLayout_->addWidget(action);
    relayout(true);
}

void PageHeader::relayout(bool force) {
    const bool compact = Responsive::isCompact(this);
    if (!force && laidOut_ && compact == compact_) return;
    laidOut_ = true;
    compact_ = compact;
    while (body_->count() > 0) delete body_->takeAt(0);
    const bool hasActions = !actions_.isEmpty();
    actionsHost_->setVisible(hasActions);
    if (compact) {
        body_->setDirection(QBoxLayout::TopToBottom);
        body_->setSpacing(12);
        body_->addWidget(titleColumn_);
        if (hasActions) body_->addWidget(actionsHost_);
        actionsLayout_->setRunAlignment(Qt::AlignLeading);
        actionsHost_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        body_->setDirection(QBoxLayout::LeftToRight);
        body_->setSpacing(16);
        body_->addWidget(titleColumn_, 1, Qt::AlignVCenter);
        if (hasActions) body_->addWidget(actionsHost_, 0, Qt::AlignVCenter);
        actionsLayout_->setRunAlignment(Qt::AlignTrailing);
        actionsHost_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    updateGeometry();
}
