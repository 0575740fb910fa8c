#pragma once

#include "../catalog_fixture.h"

#include "core/navigation/app_navigator.h"
#include "support/test_env.h"

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include <memory>

class AppConfirmDialog;

// The catalogue fixture with the registry the product pages resolve, a main window whose
// stack the root navigator drives, and helpers to find the pushed page.
class ProductFormFixture : public CatalogFixture {
protected:
    ProductFormFixture();
    ~ProductFormFixture() override;

    template <typename Page>
    Page* topPage() {
        Page* page = nullptr;
        TestEnv::waitUntil([&] { return (page = qobject_cast<Page*>(rootNavigatorKey().currentPage())) != nullptr; });
        return page;
    }
    bool atRoot() const { return rootNavigatorKey().currentPage() == root_; }
    // The confirmation dialog showing over the window, if any.
    AppConfirmDialog* openConfirmDialog() const;
    // A small PNG in the temporary folder.
    QString writePng(const QString& name) const;
    QString imagesDir() const;

    std::unique_ptr<QWidget> window_;
    QStackedWidget* stack_ = nullptr;
    QPointer<QWidget> root_;
};
