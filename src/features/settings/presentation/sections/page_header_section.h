#pragma once

#include <QWidget>

#include <functional>

class AppLabel;

namespace settings {

class ResetButton;
class ResponsiveRow;
class SaveButton;

// The page title with the Reset and Save buttons: one row from 640 wide, else stacked.
class PageHeaderSection : public QWidget {
    Q_OBJECT
public:
    PageHeaderSection(bool hasUnsavedChanges, bool isSaving, std::function<void()> onSave,
                      std::function<void()> onReset, QWidget* parent = nullptr);

    void setFlags(bool hasUnsavedChanges, bool isSaving);
    SaveButton* saveButton() const { return save_; }
    ResetButton* resetButton() const { return reset_; }
    ResponsiveRow* row() const { return row_; }
    AppLabel* titleLabel() const { return title_; }

private:
    AppLabel* title_;
    SaveButton* save_;
    ResetButton* reset_;
    ResponsiveRow* row_;
};

// Reset and Save side by side (the page's foot repeats them).
QWidget* buttonGroup(ResetButton* reset, SaveButton* save);

}  // namespace settings
