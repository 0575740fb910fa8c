#include "app/destinations.h"

#include "features/home/presentation/cubit/home_state.h"
#include "features/home/presentation/home_screen.h"
#include "features/pos/presentation/pos_screen.h"
#include "features/product/presentation/products/product_screen.h"

void registerDestinations() {
    HomeScreen::setScreenFactory([](int index, const std::shared_ptr<HomeCubit>& home) -> QWidget* {
        switch (index) {
        case 1:
            return new ProductScreen(home);
        case 5:
            return new pos::PosScreen();
        default:
            return nullptr;  // not built yet: the shell shows the destination's empty page
        }
    });
}
