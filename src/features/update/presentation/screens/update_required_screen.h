#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AppLabel;
class PrimaryButton;
class QWidget;

// Stands in place of the whole application while the installed version is below the
// published minimum. Nothing on it leads anywhere else.
class UpdateRequiredScreen : public QWidget {
    Q_OBJECT
public:
    UpdateRequiredScreen(QString installed, QString minimum, std::optional<QString> notes, std::optional<QString> url,
                         QWidget* parent = nullptr);

    PrimaryButton* downloadButton() const { return download_; }
    // Shown when there is no link that can be opened.
    AppLabel* unavailableLabel() const { return unavailable_; }
    // Hidden when there are no notes.
    QWidget* notesSection() const { return notesSection_; }
    AppLabel* titleLabel() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _openDownload();
    void retranslate();

    QString installed_, minimum_;
    std::optional<QString> notes_, url_;
    AppLabel* title_;
    AppLabel* message_;
    AppLabel* currentLabel_;
    AppLabel* requiredLabel_;
    AppLabel* notesTitle_;
    QWidget* notesSection_;
    PrimaryButton* download_;
    AppLabel* unavailable_;
};
