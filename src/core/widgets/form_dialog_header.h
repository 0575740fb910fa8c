#pragma once

#include <QWidget>

#include <functional>

class AppIconButton;
class AppLabel;

// The header of a form dialog: icon badge, title and subtitle, and a close button that
// calls onClose, or without one rejects the dialog it sits in.
class FormDialogHeader : public QWidget {
    Q_OBJECT
public:
    FormDialogHeader(const QString& icon, const QString& title, const QString& subtitle,
                     std::function<void()> onClose = {}, QWidget* parent = nullptr);

    AppLabel* titleLabel() const { return title_; }
    AppLabel* subtitleLabel() const { return subtitle_; }
    AppIconButton* closeButton() const { return close_; }

private:
    AppLabel* title_;
    AppLabel* subtitle_;
    AppIconButton* close_;
};
