#pragma once

#include "core/storage/box_store.h"

#include <QString>
#include <QTemporaryDir>

class AdminPasswordDialog;

// The administrator lock as page tests need it: a password set in a box store of the
// test's own, registered in the service locator.
class TestAdminLock {
public:
    static constexpr const char* kPassword = "shop-admin";

    // Registers the lock in serviceLocator() and sets kPassword; call after the fixture
    // resets the locator.
    void install();

    // The visible password dialog, waiting for one; null when none showed.
    static AdminPasswordDialog* waitForDialog();
    // Waits for the password dialog, then types `password` and Return, or cancels the
    // dialog; false when no dialog showed.
    static bool answer(bool give, const QString& password = QString::fromLatin1(kPassword));

private:
    QTemporaryDir dir_;
    BoxStore store_;
};
