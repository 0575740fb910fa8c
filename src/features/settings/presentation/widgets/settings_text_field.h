#pragma once

#include <QWidget>

#include <functional>

class AppInputField;
class AppLabel;

namespace settings {

// A label over a text input; every edit reports the whole text, also an empty one.
class SettingsTextField : public QWidget {
    Q_OBJECT
public:
    enum class KeyboardType { text, emailAddress, phone, url };

    struct Options {
        QString label{};
        QString value{};
        QString hint{};
        std::function<void(const QString&)> onChanged{};
        int maxLines = 1;
        KeyboardType keyboardType = KeyboardType::text;
    };

    explicit SettingsTextField(Options options, QWidget* parent = nullptr);

    // The held value. The text the user is typing is kept when it already is that value;
    // a different value (a reset, a name from the backend) replaces the text.
    void setValue(const QString& value);
    QString text() const;
    AppInputField* input() const { return input_; }
    AppLabel* labelView() const { return label_; }

private:
    Options options_;
    AppLabel* label_;
    AppInputField* input_;
    bool applying_ = false;
};

}  // namespace settings
