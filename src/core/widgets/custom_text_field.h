#pragma once

#include "core/theme/app_decorations.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppInputField;
class AppLabel;

// A label above a text field in the shared input style. Validation runs when the caller
// asks for it (validate()), as a form does; the error shows below the field until the
// next validation.
class CustomTextField : public QWidget {
    Q_OBJECT
public:
    enum class KeyboardType { text, emailAddress, number };
    // Answers the error text for a value, or nothing when the value is fine.
    using Validator = std::function<std::optional<QString>(const QString& value)>;

    struct Options {
        QString hint;
        QString supportingText;
        QString prefixText;
        bool obscureText = false;
        KeyboardType keyboardType = KeyboardType::text;
        Validator validator;
        QWidget* prefixIcon = nullptr;
        QWidget* suffixIcon = nullptr;
        // none: no limit, the field grows with its text
        std::optional<int> maxLines;
        // replaces the whole built decoration
        std::optional<InputDecoration> decoration;
        std::optional<AppTextStyle> hintStyle;
    };

    explicit CustomTextField(const QString& label, QWidget* parent = nullptr);
    CustomTextField(const QString& label, Options options, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Runs the validator and shows its answer; true when the value is fine.
    bool validate();
    QString errorText() const;
    void setValidator(Validator validator) { options_.validator = std::move(validator); }
    void setLabel(const QString& label);

    AppLabel* labelView() const { return label_; }
    AppInputField* field() const { return field_; }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    InputDecoration buildDecoration() const;

    Options options_;
    AppLabel* label_;
    AppInputField* field_;
};
