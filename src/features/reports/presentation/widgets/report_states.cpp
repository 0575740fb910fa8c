/*
 * Builds three placeholders for a report area: nothing to show, failed and loading. Each is a
 * column whose content sits between two equal stretches, which keeps it centred in height as the
 * area grows. The child widgets belong to the placeholder, and the message is read back from its
 * label instead of being stored a second time.
 */
#include "features/reports/presentation/widgets/report_states.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "features/reports/presentation/widgets/report_kit_button.h"

#include <QVBoxLayout>

namespace reports {

ReportEmptyState::ReportEmptyState(const QString& message, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(8);
    layout->addStretch();
    // With a horizontal alignment the layout gives the icon its hinted width instead of stretching
    // it across the column.
    layout->addWidget(new MaterialIconView(QStringLiteral("inbox_outlined"), 40, &AppThemeColors::outlineVariant, this),
                      0, Qt::AlignHCenter);
    message_ = new AppLabel(message, AppTextStyles::bodySmall(), this);
    message_->setColor(&AppThemeColors::onSurfaceVariant);
    // The label is added without a layout alignment and can take the full column width, so the
    // centring has to happen inside the label.
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaxLines(0);
    layout->addWidget(message_);
    layout->addStretch();
}

void ReportEmptyState::setMessage(const QString& message) { message_->setText(message); }
QString ReportEmptyState::message() const { return message_->text(); }

ReportErrorState::ReportErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(10);
    layout->addStretch();
    layout->addWidget(new MaterialIconView(QStringLiteral("error_outline_rounded"), 40, &AppThemeColors::error, this),
                      0, Qt::AlignHCenter);
    message_ = new AppLabel(message, AppTextStyles::bodySmall(), this);
    message_->setColor(&AppThemeColors::onSurface);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaxLines(0);
    layout->addWidget(message_);
    // The callback is moved into the button; the error state keeps no copy, so a different retry
    // action needs a new widget.
    auto* retry = new ReportKitButton(trKey("common.retry"), QStringLiteral("refresh"), &AppThemeColors::error,
                                      std::move(onRetry), this);
    // Kept as the base class, so users of retryButton do not depend on the concrete button type.
    retry_ = retry;
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch();
}

QString ReportErrorState::message() const { return message_->text(); }

ReportLoadingState::ReportLoadingState(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->addStretch();
    layout->addWidget(new ProgressSpinner(28, 3, &AppThemeColors::primary, this), 0, Qt::AlignHCenter);
    layout->addStretch();
}

}  // namespace reports
