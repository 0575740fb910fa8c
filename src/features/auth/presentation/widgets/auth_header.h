#pragma once

#include <QWidget>

class AppLabel;
class AppLogo;

namespace auth {

// The logo, a title and a muted subtitle, centred: the top of the sign-in screens.
class AuthHeader : public QWidget {
    Q_OBJECT
public:
    AuthHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    AppLabel* titleLabel() const { return title_; }
    AppLabel* subtitleLabel() const { return subtitle_; }
    AppLogo* logo() const { return logo_; }

private:
    void rescale();

    AppLogo* logo_;
    AppLabel* title_;
    AppLabel* subtitle_;
};

}  // namespace auth
