#include "features/reports/presentation/dialogs/custom_range_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/form_dialog_header.h"
#include "core/widgets/themed_divider.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace reports {

namespace {

QWidget* calendarColumn(const char* captionKey, QCalendarWidget* calendar, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = new AppLabel(trKey(captionKey), AppTextStyles::caption(), column);
    caption->setColor(&AppThemeColors::onSurfaceVariant);
    layout->addWidget(caption);
    calendar->setParent(column);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar);
    return column;
}

}  // namespace

CustomRangeDialog::CustomRangeDialog(QDate first, QDate last, QDate today, QWidget* parent) : AppDialog(parent) {
    setMinCardWidth(560);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(new FormDialogHeader(QStringLiteral("calendar_today"),
                                           trKey("reports.workspace.customRangeTitle"),
                                           trKey("reports.workspace.customRangeSubtitle")));
    column->addWidget(themedDivider(card()));
    first_ = new QCalendarWidget;
    last_ = new QCalendarWidget;
    for (QCalendarWidget* calendar : {first_, last_}) calendar->setMaximumDate(today);
    first_->setSelectedDate(first.isValid() ? std::min(first, today) : today);
    last_->setSelectedDate(last.isValid() ? std::min(last, today) : today);
    last_->setMinimumDate(first_->selectedDate());
    // The last day follows the first so that the period never runs backwards.
    connect(first_, &QCalendarWidget::selectionChanged, this,
            [this] { last_->setMinimumDate(first_->selectedDate()); });
    auto* calendars = new QHBoxLayout;
    calendars->setSpacing(16);
    calendars->addWidget(calendarColumn("reports.workspace.customRangeFrom", first_, card()));
    calendars->addWidget(calendarColumn("reports.workspace.customRangeTo", last_, card()));
    column->addLayout(calendars);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = SecondaryButton::cancel([this] { reject(); }, card());
    buttons->addWidget(cancel);
    buttons->addWidget(new PrimaryButton(
        trKey("reports.workspace.customRangeApply"), [this] { accept(); }, QStringLiteral("check"), card()));
    column->addLayout(buttons);
}

std::pair<QDate, QDate> CustomRangeDialog::picked() const { return {first_->selectedDate(), last_->selectedDate()}; }

QCoro::Task<std::optional<std::pair<QDate, QDate>>> CustomRangeDialog::ask(QWidget* parent, QDate first, QDate last,
                                                                           QDate today) {
    auto* dialog = new CustomRangeDialog(first, last, today, parent);
    // awaitDialog deletes the dialog: read the days as it is accepted.
    auto picked = std::make_shared<std::optional<std::pair<QDate, QDate>>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, picked] { *picked = dialog->picked(); });
    auto done = awaitDialog(dialog);
    co_await done;
    co_return *picked;
}

}  // namespace reports
