#pragma once

#include "../pos_fixture.h"

#include "core/navigation/home_cubit.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/checkout_widgets.h"
#include "features/pos/presentation/widgets/product_grid.h"
#include "features/pos/presentation/widgets/sales_insight_card.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "support/test_env.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The selling page over a real database, in a shown window.
class PosScreenFixture : public PosFixture {
protected:
    void TearDown() override {
        window.reset();
        TestEnv::flushEvents();
    }

    // sidebar: room the home's navigation column takes beside the page.
    pos::PosScreen* openPage(QSize size = QSize(1500, 860), int sidebar = 0) {
        // The application's style sheet, as the page always has it.
        AppTheme::apply(AppTheme::isDark(), false);
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (sidebar > 0) layout->addSpacing(sidebar);
        auto products = std::make_shared<ProductLocalDatasource>(database.shared());
        screen = new pos::PosScreen(products, datasource, settings, window.get(), nullptr, home);
        layout->addWidget(screen);
        window->show();
        TestEnv::waitUntil([&] { return grid()->currentView() != static_cast<QWidget*>(nullptr) && loaded(); });
        TestEnv::flushEvents();
        return screen;
    }
    bool loaded() const {
        return grid()->currentView() == grid()->tiles() || grid()->currentView() == grid()->emptyState();
    }

    pos::ProductGrid* grid() const { return screen->productGrid(); }
    pos::CartPanel* cart() const { return screen->cartPanel(); }
    int rowOf(const char* id) const {
        auto* model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->product(row)->productId == QLatin1String(id)) return row;
        return -1;
    }
    // Waits until the cart holds this many units.
    bool cartUnits(int units) {
        return TestEnv::waitUntil([&] { return screen->posCubit()->state().totalQuantity() == units; });
    }
    void tapTile(const char* id) {
        auto* tiles = grid()->tiles();
        const int row = rowOf(id);
        ASSERT_GE(row, 0) << id;
        tiles->scrollTo(grid()->model()->index(row, 0));
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->tileRect(row).center());
        TestEnv::flushEvents();
    }
    pos::CompleteSaleDialog* openConfirmation() {
        cart()->completeButton()->click();
        pos::CompleteSaleDialog* dialog = nullptr;
        TestEnv::waitUntil([&] {
            // An answered dialog may still wait for its deletion.
            for (auto* open : window->findChildren<pos::CompleteSaleDialog*>())
                if (open->isVisible()) dialog = open;
            return dialog != nullptr;
        });
        return dialog;
    }
    QString snackText() const {
        QWidget* current = AppSnackBar::current(window.get());
        if (!current) return {};
        const auto labels = current->findChildren<AppLabel*>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }

    std::unique_ptr<QWidget> window;
    pos::PosScreen* screen = nullptr;
    // The shell the page leads to, when a test gives one.
    std::shared_ptr<HomeCubit> home;
};
