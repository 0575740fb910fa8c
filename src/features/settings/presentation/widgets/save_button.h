#pragma once

#include <QWidget>

#include <functional>

class PrimaryButton;
class QGraphicsOpacityEffect;

namespace settings {

// Saves the held edits. Dimmed and inert without unsaved changes; busy while saving.
class SaveButton : public QWidget {
    Q_OBJECT
public:
    SaveButton(bool hasUnsavedChanges, bool isSaving, std::function<void()> onPressed, QWidget* parent = nullptr);

    void setFlags(bool hasUnsavedChanges, bool isSaving);
    // Whether a tap now does anything.
    bool acceptsTaps() const { return hasUnsavedChanges_ && !isSaving_; }
    qreal drawnOpacity() const;
    PrimaryButton* button() const { return button_; }

private:
    PrimaryButton* button_;
    QGraphicsOpacityEffect* opacity_;
    std::function<void()> onPressed_;
    bool hasUnsavedChanges_ = false;
    bool isSaving_ = false;
};

}  // namespace settings
