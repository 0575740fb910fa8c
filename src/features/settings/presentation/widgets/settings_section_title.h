#pragma once

#include <QWidget>

class AppLabel;

namespace settings {

// A group title in the small overline style over an informative caption.
class SettingsSectionTitle : public QWidget {
    Q_OBJECT
public:
    SettingsSectionTitle(const QString& title, const QString& caption, QWidget* parent = nullptr);

    AppLabel* titleLabel() const { return title_; }
    AppLabel* captionLabel() const { return caption_; }

private:
    AppLabel* title_;
    AppLabel* caption_;
};

}  // namespace settings
