#pragma once

#include "sales_fixture.h"

#include "core/storage/box_store.h"
#include "features/sale_history/presentation/screens/sales_history_screen.h"

#include "support/test_admin_lock.h"

#include "support/test_env.h"

#include <QFuture>
#include <QSemaphore>
#include <QWidget>

#include <memory>

class HomeCubit;

namespace sale_history {
class SaleLoadedBody;
}

// The sales history page over a real database, with the registry and the administrator
// lock wired as the application does.
class SalesPageFixture : public SalesFixture {
protected:
    SalesPageFixture();
    ~SalesPageFixture() override;

    // n sales in the current month, an hour apart from its first midnight; sale i totals i.
    void seedThisMonth(int n);
    // Opens the page in a shown window whose page body is bodyWidth wide, and waits for the load.
    sale_history::SalesHistoryScreen* openPage(int bodyWidth = 1300, std::shared_ptr<HomeCubit> home = {});
    sale_history::SaleLoadedBody* loadedBody() const;
    // Waits until the page has the database's answer to its latest change, and shows it.
    void waitForPage();
    // Searches, and waits until the search's page is shown with its figures still held back:
    // the database's thread is held as the page shows, so the figures asked for right after
    // it wait until releaseFigures(). False when no such page came.
    [[nodiscard]] bool searchHoldingFigures(const QString& text);
    void releaseFigures();
    // Answers the administrator password dialog: with the right password, or by cancelling.
    bool answerAdminPassword(bool give = true);
    // The text of the snack bar on screen, if any.
    QString snackText() const;

    static constexpr const char* kAdminPassword = TestAdminLock::kPassword;
    TestAdminLock adminLock;
    std::unique_ptr<QWidget> window;
    sale_history::SalesHistoryScreen* screen = nullptr;

private:
    QSemaphore figuresGate_;
    QFuture<void> figuresHeld_;
};
