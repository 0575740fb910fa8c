#pragma once

#include "core/theme/app_theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppInputField;
class AppLabel;
class DecoratedBox;
class QSlider;

namespace settings {

// A number as typed text or on a slider. Typed text is parsed at every edit: what does
// not parse reports nothing, a number is clamped into [min, max] and reported, and the
// text itself is never rewritten. The slider reports its value unrounded.
class SettingsNumberField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label{};
        double value = 0;
        std::function<void(double)> onChanged{};
        QString suffix{};
        // The slider's badge for a whole value, in place of the number and suffix (a plural
        // text of the count).
        std::function<QString(qint64)> countText{};
        bool showSlider = false;
        double min = 0;
        double max = 100;
        std::optional<int> divisions{};
        ThemeColor sliderColor{};              // invalid: the primary colour
        std::function<QColor()> badgeColor{};  // none: the accent at 12 %
    };

    explicit SettingsNumberField(Options options, QWidget* parent = nullptr);

    // The held value. A value that comes back from this field's own report keeps the
    // typed text; any other change of the value replaces the text.
    void setValue(double value);
    double value() const { return options_.value; }

    // 15.0 reads "15", 12.5 reads "12.5".
    static QString formatValue(double value);
    // The number in the text, if it is one.
    static std::optional<double> parse(const QString& text);

    AppLabel* labelView() const { return label_; }
    AppInputField* input() const { return input_; }
    QSlider* slider() const { return slider_; }
    AppLabel* badgeLabel() const { return badgeText_; }
    // Moves the slider to step `step` as a drag would.
    void slideTo(int step);

private:
    void onTextEdited(const QString& text);
    void report(double value);
    void showOnSlider();
    void styleSlider();
    int steps() const;

    Options options_;
    AppLabel* label_;
    AppInputField* input_ = nullptr;
    QSlider* slider_ = nullptr;
    DecoratedBox* badge_ = nullptr;
    AppLabel* badgeText_ = nullptr;
    bool reporting_ = false;
    bool applying_ = false;
};

}  // namespace settings
