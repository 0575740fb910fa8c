#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

// The top of the user-interface tree, set into the main window at the end of start-up.
class MyApp : public QWidget {
    Q_OBJECT
public:
    MyApp(std::optional<QUrl> startupLink, bool isFirstRun, QWidget* parent = nullptr);

    const std::optional<QUrl>& startupLink() const { return startupLink_; }
    bool isFirstRun() const { return isFirstRun_; }

private:
    std::optional<QUrl> startupLink_;
    bool isFirstRun_;
};
