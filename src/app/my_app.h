#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

// The top of the user-interface tree, set into the main window at the end of start-up.
class DeepLinkService;
class SettingsCubit;

class MyApp : public QWidget {
    Q_OBJECT
public:
    MyApp(DeepLinkService* deepLinkService, std::optional<QUrl> startupLink, bool isFirstRun,
          QWidget* parent = nullptr);

    DeepLinkService* deepLinkService() const { return deepLinkService_; }
    SettingsCubit* settingsCubit() const { return settingsCubit_.get(); }
    const std::optional<QUrl>& startupLink() const { return startupLink_; }
    bool isFirstRun() const { return isFirstRun_; }

private:
    DeepLinkService* deepLinkService_;
    std::shared_ptr<SettingsCubit> settingsCubit_;
    std::optional<QUrl> startupLink_;
    bool isFirstRun_;
};
