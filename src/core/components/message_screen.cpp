#include "core/components/message_screen.h"

#include "core/theme/app_text_styles.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

MessageScreen::MessageScreen(const Look& look, QWidget* parent) : QWidget(parent) {
    QWidget* page = this;
    QScrollArea* scroll = nullptr;
    if (look.scrolls) {
        scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        page = new QWidget;
    }
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(look.margins);
    auto* centreRow = new QHBoxLayout;
    content_ = new QWidget(page);
    content_->setMaximumWidth(look.maxWidth);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centreRow->addStretch(1);
    centreRow->addWidget(content_, 100);
    centreRow->addStretch(1);
    pageColumn->addStretch(1);
    pageColumn->addLayout(centreRow);
    pageColumn->addStretch(1);
    if (scroll) {
        scroll->setWidget(page);
        makeScrollAreaTransparent(scroll);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
    }

    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(new MaterialIconView(look.icon, look.iconSize, look.iconColor, content_), 0, Qt::AlignHCenter);
    column_->addSpacing(look.iconGap);
    title_ = new AppLabel(QString(), AppTextStyles::headline(), content_);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMaxLines(0);
    column_->addWidget(title_);
    column_->addSpacing(12);
    message_ = new AppLabel(QString(), AppTextStyles::body(), content_);
    message_->setColor(&AppThemeColors::onSurfaceVariant);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaxLines(0);
    column_->addWidget(message_);

    AppTheme::onChange(this, [this] { update(); });
}

void MessageScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeContext::colors(this).background);
}
