#include "core/widgets/form_dialog_header.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

FormDialogHeader::FormDialogHeader(const QString& icon, const QString& title, const QString& subtitle,
                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* badge = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = AppTheme::colors().primaryContainer;
        d.radii = CornerRadii::all(8);
        return d;
    });
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(8, 8, 8, 8);
    badgeLayout->addWidget(new MaterialIconView(icon, 20, &AppThemeColors::primary, badge));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    title_ = new AppLabel(title, AppTextStyles::title().withWeight(700), this);
    subtitle_ = new AppLabel(subtitle, AppTextStyles::bodySmall(), this);
    subtitle_->setColor(&AppThemeColors::onSurfaceMuted);
    subtitle_->setMaxLines(2);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    row->addLayout(column, 1);

    close_ = new AppIconButton(QStringLiteral("close"), 24, &AppThemeColors::onSurfaceVariant, this);
    close_->setToolTip(QString());
    QObject::connect(close_, &QAbstractButton::clicked, this, [this, onClose = std::move(onClose)] {
        if (onClose) {
            onClose();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
    });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}
