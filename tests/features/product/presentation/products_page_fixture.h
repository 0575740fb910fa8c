#pragma once

#include "core/storage/box_store.h"

#include "support/test_admin_lock.h"

#include "support/test_env.h"

#include "../catalog_fixture.h"

#include <QWidget>

#include <functional>
#include <memory>

class HomeCubit;
class ProductScreen;
class ProductListView;
class ThumbnailView;

// A products page over a real database, with the registry wired as the application does.
class ProductsPageFixture : public CatalogFixture {
protected:
    ProductsPageFixture();
    ~ProductsPageFixture() override;

    // n products "P01".."Pn" in category 1 (odd) or 2 (even), created a minute apart.
    void seedProducts(int n);
    // Gives products P01..Pn a picture file each ("p01.<suffix>" beside the database), filled
    // with colour(i); a product whose colour is invalid keeps none.
    void givePictures(int n, QSize size, const QString& suffix, const std::function<QColor(int)>& colour);
    // The page's pictures that are at least partly in sight.
    QList<ThumbnailView*> picturesInSight() const;
    // Opens the page in a shown window and waits for the list.
    ProductScreen* openPage(QSize size = QSize(1280, 720), std::shared_ptr<HomeCubit> home = {});
    ProductListView* list() const;
    // Waits until the page shows the list's current state (new cards wait for their chips).
    void waitForCards() const;
    // Names on the rows of the list's current state, in order.
    QStringList rowNames() const;
    // Answers the administrator password dialog that the page opens: with the right
    // password, or by cancelling it.
    bool answerAdminPassword(bool give = true);
    static constexpr const char* kAdminPassword = TestAdminLock::kPassword;
    TestAdminLock adminLock;
    // Clicks the confirm button of the open confirmation dialog.
    bool confirmOpenDialog();
    // The text of the snack bar on screen, if any.
    QString snackText() const;

    std::unique_ptr<QWidget> window;
    ProductScreen* screen = nullptr;
};
