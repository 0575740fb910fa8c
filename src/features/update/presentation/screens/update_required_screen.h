#pragma once

#include "core/components/message_screen.h"

#include <QString>

#include <optional>

class AppLabel;
class PrimaryButton;
class QWidget;

// Stands in place of the whole application while the installed version is below the
// published minimum. Nothing on it leads anywhere else.
class UpdateRequiredScreen : public MessageScreen {
    Q_OBJECT
public:
    UpdateRequiredScreen(QString installed, QString minimum, std::optional<QString> notes, std::optional<QString> url,
                         QWidget* parent = nullptr);

    PrimaryButton* downloadButton() const { return download_; }
    // Shown when there is no link that can be opened.
    AppLabel* unavailableLabel() const { return unavailable_; }
    // Hidden when there are no notes.
    QWidget* notesSection() const { return notesSection_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _openDownload();
    void retranslate();

    QString installed_, minimum_;
    std::optional<QString> notes_, url_;
    AppLabel* currentLabel_;
    AppLabel* requiredLabel_;
    AppLabel* notesTitle_;
    QWidget* notesSection_;
    PrimaryButton* download_;
    AppLabel* unavailable_;
};
