/*
 * Gives administrator dialog tests a fresh service registry over a box store in a temporary
 * folder, and helpers to drive dialogs through the event loop. SetUp builds the services from the
 * bottom up, because the cubit needs both the source and the sync service. A test then starts a
 * dialog, finds it among the top-level widgets, types into it and waits for its answer. TearDown
 * removes the dialogs first, then the backend client, then the registry.
 */
#pragma once

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/networking/backend_client.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/storage/box_store.h"
#include "core/widgets/kit_test_helpers.h"
#include "support/backend_test_server.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The administrator services of the registry over a box store of their own, and a shown
// window to open the dialogs over. The backend client is set up only by tests that sign in.
class AdminDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        serviceLocator().reset();
        QDir().mkpath(dir_.path());
        store_ = std::make_unique<BoxStore>();
        store_->setHome(dir_.path());
        auto source = std::make_shared<AdminPasswordLocalSource>(*store_);
        serviceLocator().registerInstance<AdminPasswordLocalSource>(source);
        serviceLocator().registerInstance<AdminPasswordSyncService>(std::make_shared<AdminPasswordSyncService>());
        serviceLocator().registerInstance<AdminAuthCubit>(
            std::make_shared<AdminAuthCubit>(source, serviceLocator().get<AdminPasswordSyncService>()));
        serviceLocator().registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
    }

    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(w)) delete w;
        }
        TestEnv::flushEvents();
        BackendClient::shutdown();  // before the server stops
        // The registered source was built on *store_, so the registry lets go of it before store_
        // is destroyed with the fixture.
        serviceLocator().reset();
    }

    std::shared_ptr<AdminAuthCubit> cubit() { return serviceLocator().get<AdminAuthCubit>(); }
    std::shared_ptr<AdminSessionUnlockNotifier> notifier() {
        return serviceLocator().get<AdminSessionUnlockNotifier>();
    }
    // Goes through the cubit instead of the box, so the stored entries are the ones the code under
    // test writes.
    void storePassword(const QString& password) { TestEnv::wait(cubit()->changePassword(password)); }
    bool verify(const QString& password) { return TestEnv::wait(cubit()->verify(password)); }

    // The process-wide backend client on the local server, signed in as the shop's owner.
    void signIn() {
        // The server has to exist first, since its URL goes into the client's configuration.
        server_ = std::make_unique<BackendTestServer>();
        server_->addUser("owner@shop.test", "account-pass");
        BackendClient::initialize(BackendConfig::make(server_->url(), BackendTestServer::kApiKey),
                                  QDir(dir_.path()).filePath(QStringLiteral("session.json")));
        TestEnv::wait(BackendClient::instance()->signInWithPassword("owner@shop.test", "account-pass"));
    }

    // The newest visible dialog of that type.
    template <typename D>
    static D* find() {
        // The last visible match in Qt's list wins; hidden dialogs of the type do not count.
        D* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) found = d;
        }
        return found;
    }
    template <typename D>
    static D* waitFor() {
        D* found = nullptr;
        // Each poll assigns found, so a wait that times out leaves it null and callers must check
        // before using it.
        TestEnv::waitUntil([&] { return (found = find<D>()) != nullptr; });
        TestEnv::flushEvents();
        return found;
    }

    static void typeAndEnter(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        KitTest::key(edit, Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so the folder outlives the store, the server and the
    // window.
    QTemporaryDir dir_;
    std::unique_ptr<BoxStore> store_;
    std::unique_ptr<BackendTestServer> server_;
    KitTest::Window window_;
};
