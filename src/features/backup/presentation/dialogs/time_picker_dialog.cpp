#include "features/backup/presentation/dialogs/time_picker_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/widgets/app_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace backup {

TimePickerDialog::TimePickerDialog(QTime initial, QWidget* parent)
    : AppDialog(parent),
      editor_(new QTimeEdit(initial)),
      ok_(new QPushButton(trKey("common.ok"))),
      cancel_(new QPushButton(trKey("common.cancel"))) {
    setObjectName(QStringLiteral("TimePickerDialog"));
    setMaxCardWidth(360);
    editor_->setDisplayFormat(DateTimeFormat::timePattern());
    editor_->setMinimumHeight(44);
    auto* title = new AppLabel(trKey("settings.backup.backupTime"), AppTextStyles::title());
    title->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(title);
    column->addWidget(editor_);
    column->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget* context, QTime initial) {
    auto* dialog = new TimePickerDialog(initial, context ? context->window() : nullptr);
    QPointer<TimePickerDialog> guard(dialog);
    QTime chosen;
    connect(dialog, &QDialog::accepted, dialog, [dialog, &chosen] { chosen = dialog->editor()->time(); });
    auto answer = awaitDialog(dialog);
    const int code = co_await answer;
    if (code != QDialog::Accepted || !chosen.isValid()) co_return std::nullopt;
    co_return chosen;
}

}  // namespace backup
