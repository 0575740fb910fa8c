#pragma once

#include <QAbstractButton>

#include <functional>

class ProgressSpinner;

// The shared filled (primary) and outlined (secondary) buttons. Without an icon the button
// is 44 high and its width is the caller's; with an icon it has its natural size and a
// leading icon. A button without an action, or while loading, is disabled; loading shows
// a spinner (alone, or in place of the icon).
class AppButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Variant { primary, secondary };

    AppButton(Variant variant, const QString& label, std::function<void()> onPressed = {}, const QString& iconName = {},
              QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }
    void setIconName(const QString& name);
    QString iconName() const { return icon_; }
    bool hasIconForm() const { return !icon_.isEmpty(); }
    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return static_cast<bool>(onPressed_); }
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    Variant variant() const { return variant_; }
    ProgressSpinner* spinner() const { return spinner_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshEnabled();
    void placeSpinner();
    QColor foreground() const;

    Variant variant_;
    QString icon_;
    std::function<void()> onPressed_;
    bool loading_ = false;
    ProgressSpinner* spinner_ = nullptr;
};

class PrimaryButton : public AppButton {
    Q_OBJECT
public:
    explicit PrimaryButton(const QString& label, std::function<void()> onPressed = {}, const QString& iconName = {},
                           QWidget* parent = nullptr)
        : AppButton(Variant::primary, label, std::move(onPressed), iconName, parent) {}
};

class SecondaryButton : public AppButton {
    Q_OBJECT
public:
    explicit SecondaryButton(const QString& label, std::function<void()> onPressed = {}, const QString& iconName = {},
                             QWidget* parent = nullptr)
        : AppButton(Variant::secondary, label, std::move(onPressed), iconName, parent) {}

    // A form's or dialog's Cancel, at least as wide as its neighbour's usual label.
    static SecondaryButton* cancel(std::function<void()> onPressed, QWidget* parent = nullptr);
};
