#pragma once

#include "adjustment_fixture.h"

#include "core/storage/box_store.h"

#include "support/test_admin_lock.h"

#include "support/test_env.h"

#include <QWidget>

#include <memory>

class HomeCubit;

namespace stock_adjustment {
class StockAdjustmentPage;
}

// The editor page over a real database, with the registry wired as the application does
// and an administrator password set.
class AdjustmentPageFixture : public AdjustmentFixture {
protected:
    AdjustmentPageFixture();
    ~AdjustmentPageFixture() override;

    // Opens the page in a shown window and waits for the product list.
    stock_adjustment::StockAdjustmentPage* openPage(QSize size = QSize(1280, 720),
                                                    std::shared_ptr<HomeCubit> home = nullptr);
    // Adds the product through the search, as the user picks it.
    void pick(const QString& productName);
    // Types into the quantity field of row i and presses Enter.
    void typeQuantity(int row, const QString& text);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A scanner: the text and Enter, typed into the window wherever its keyboard is.
    void scan(const QString& text);
    // Answers the administrator password dialog: with the given password, or cancels it.
    bool answerAdminPassword(const QString& password = QString::fromLatin1(kAdminPassword), bool give = true);
    bool adminDialogShown() const;
    QString snackText() const;

    static constexpr const char* kAdminPassword = TestAdminLock::kPassword;
    TestAdminLock adminLock;
    std::unique_ptr<QWidget> window;
    stock_adjustment::StockAdjustmentPage* page = nullptr;
};
