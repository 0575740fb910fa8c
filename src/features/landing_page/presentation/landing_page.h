#pragma once

#include <QWidget>

// MINIMAL STAND-IN for the first-run page, so the start-up roads build on their own;
// the real page replaces this file.
class LandingPage : public QWidget {
    Q_OBJECT
public:
    explicit LandingPage(QWidget* parent = nullptr);

Q_SIGNALS:
    void profileSaved();
};
