#pragma once

#include "app/startup.h"
#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "support/test_env.h"

#include <QMainWindow>

// Starts the application as a shop owner would, with the hosted service out of reach, and
// answers its main window. The data folder is the caller's (LOCALAPPDATA).
inline QMainWindow* startOffline() {
    qputenv("AMBREL_BACKEND_URL", "https://ambrel-offline.invalid");
    serviceLocator().reset();
    DebugLogger::init();
    TestEnv::wait(Startup::run({}));
    qunsetenv("AMBREL_BACKEND_URL");
    return Startup::mainWindow();
}
