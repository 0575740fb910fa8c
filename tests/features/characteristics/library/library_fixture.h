#pragma once

#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace characteristics {
class CharacteristicsLibraryScreen;
}

// A characteristics library over a real database, with the category store in the
// registry for the dialogs that bring their own category list.
class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture();
    ~LibraryFixture() override;

    void addCharacteristic(const std::string& id, const std::string& name, const std::string& type = "text",
                           int active = 1, const std::string& key = {});
    void addCategory(int id, const std::string& name);
    void link(int category, const std::string& characteristic);
    void addOption(const std::string& id, const std::string& characteristic, const std::string& value, int order = 0);
    // n text characteristics "Field 01".."Field n".
    void seedFields(int n);

    std::shared_ptr<characteristics::CharacteristicsCubit> makeCubit();
    // Runs until the holder has finished its current load.
    void waitLoaded(const characteristics::CharacteristicsCubit& cubit);
    // Opens the library page in a shown window and waits for its first load.
    characteristics::CharacteristicsLibraryScreen* openScreen(QSize size = QSize(1400, 860));
    // The visible top-level dialog of type T, if any.
    template <typename T>
    T* openDialog(int timeoutMs = TestEnv::kHungTestMs);

    TestDatabase db;
    std::shared_ptr<CharacteristicsRepositoryImpl> repository;
    std::unique_ptr<QWidget> window;
    characteristics::CharacteristicsLibraryScreen* screen = nullptr;
};

#include <QApplication>

template <typename T>
T* LibraryFixture::openDialog(int timeoutMs) {
    T* found = nullptr;
    TestEnv::waitUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<T*>(top); d && d->isVisible()) found = d;
                for (auto* d : top->findChildren<T*>())
                    if (d->isVisible()) found = d;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}
