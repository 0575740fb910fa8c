#pragma once

#include <QWidget>

#include <functional>

class AppIconButton;
class CustomTextField;

namespace sale_history {

// The search input: every change searches at once with the whole text; a clear button
// shows while there is text.
class SaleSearchField : public QWidget {
    Q_OBJECT
public:
    explicit SaleSearchField(std::function<void(const QString&)> onSearch, QWidget* parent = nullptr);

    QString text() const;
    // Shows a text without searching for it.
    void setText(const QString& text);
    AppIconButton* clearButton() const { return clear_; }
    CustomTextField* field() const { return field_; }
    // Types into the field as a user would (tests).
    void typeText(const QString& text);
    bool hasEditorFocus() const;
    void focusEditor();

private:
    void refreshClear();

    std::function<void(const QString&)> onSearch_;
    CustomTextField* field_;
    AppIconButton* clear_;
    bool syncing_ = false;
};

}  // namespace sale_history
