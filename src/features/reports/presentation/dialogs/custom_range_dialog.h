#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <optional>
#include <utility>

class QCalendarWidget;

namespace reports {

// Two calendars, first and last day of a period; the last day may not precede the first
// nor lie after today.
class CustomRangeDialog : public AppDialog {
    Q_OBJECT
public:
    CustomRangeDialog(QDate first, QDate last, QDate today, QWidget* parent = nullptr);

    QCalendarWidget* firstCalendar() const { return first_; }
    QCalendarWidget* lastCalendar() const { return last_; }
    std::pair<QDate, QDate> picked() const;

    // Opens the dialog and answers the chosen days, or nothing when it was dismissed.
    static QCoro::Task<std::optional<std::pair<QDate, QDate>>> ask(QWidget* parent, QDate first, QDate last,
                                                                   QDate today);

private:
    QCalendarWidget* first_;
    QCalendarWidget* last_;
};

}  // namespace reports
