#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class AppLabel;
class PrimaryButton;
class QPushButton;

// Offers a newer version; "later" or a click outside closes it.
class OptionalUpdateDialog : public AppDialog {
    Q_OBJECT
public:
    OptionalUpdateDialog(QString currentVersion, QString latestVersion, std::optional<QString> notes,
                         std::optional<QString> url, QWidget* parent = nullptr);

    QPushButton* laterButton() const { return later_; }
    PrimaryButton* updateNowButton() const { return updateNow_; }
    AppLabel* messageLabel() const { return message_; }
    AppLabel* unavailableLabel() const { return unavailable_; }
    QWidget* notesSection() const { return notesSection_; }

private:
    void _openDownload();

    std::optional<QString> url_;
    AppLabel* message_;
    QWidget* notesSection_;
    AppLabel* unavailable_;
    QPushButton* later_;
    PrimaryButton* updateNow_;
};

// Opens the dialog over parent's window; completes when it has closed.
QCoro::Task<> showOptionalUpdateDialog(QWidget* parent, QString currentVersion, QString latestVersion,
                                       std::optional<QString> notes, std::optional<QString> url);
