#pragma once

#include "core/theme/app_decorations.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppLabel;
class MaterialIconView;
class QHBoxLayout;
class QLineEdit;
class QTextEdit;

// A text editor drawn inside an InputDecoration: fill, outline for the enabled, focused,
// error and disabled states, hint, leading and trailing icons or widgets, prefix text, and
// the supporting or error text below. The decoration comes from a function evaluated at
// paint time, so the field follows the theme.
class AppInputField : public QWidget {
    Q_OBJECT
public:
    using DecorationFn = std::function<InputDecoration()>;
    // maxLines 1: a single-line editor; 0: grows with its text; n: grows up to n lines.
    explicit AppInputField(DecorationFn decoration, int maxLines = 1, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setObscureText(bool obscure);
    void setErrorText(const QString& error);
    QString errorText() const { return error_; }
    void setSupportingText(const QString& text);
    void setPrefixText(const QString& text);
    void setHintStyle(const AppTextStyle& style);
    void setTextStyle(const AppTextStyle& style);
    void setReadOnly(bool readOnly);
    void setInputMethodHints(Qt::InputMethodHints hints);
    // Widgets in place of the decoration's icon names.
    void setPrefixWidget(QWidget* widget);
    void setSuffixWidget(QWidget* widget);

    // One of these is set, by maxLines.
    QLineEdit* lineEdit() const { return line_; }
    QTextEdit* textEdit() const { return multi_; }
    QWidget* editor() const;
    int maxLines() const { return maxLines_; }
    // The outlined box's rectangle (without the text below it).
    QRect frameRect() const;
    bool hasEditorFocus() const;

Q_SIGNALS:
    void textChanged(const QString& text);
    void editingFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    InputDecoration currentDecoration() const;
    void applyEditorStyle();
    void rebuildDecorationWidgets();
    void updateBelowText();
    void updateMultiLineHeight();
    void applyDirection();
    qreal lineHeight() const;

    DecorationFn decoration_;
    int maxLines_;
    QLineEdit* line_ = nullptr;
    QTextEdit* multi_ = nullptr;
    QWidget* frame_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    AppLabel* prefixLabel_ = nullptr;
    AppLabel* below_ = nullptr;
    MaterialIconView* prefixIcon_ = nullptr;
    MaterialIconView* suffixIcon_ = nullptr;
    QPointer<QWidget> prefixWidget_;
    QPointer<QWidget> suffixWidget_;
    QString error_;
    QString hintOverride_;
    bool hasHintOverride_ = false;
    QString supportingOverride_;
    bool hasSupportingOverride_ = false;
    QString prefixTextOverride_;
    bool hasPrefixTextOverride_ = false;
    std::optional<AppTextStyle> hintStyle_;
    AppTextStyle textStyle_;
};
