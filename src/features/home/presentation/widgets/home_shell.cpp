#include "features/home/presentation/widgets/home_shell.h"

#include "core/navigation/home_cubit.h"
#include "core/services/stock_alerts/stock_alerts.h"
#include "core/widgets/app_snack_bar.h"
#include "features/home/presentation/screens/home_screen.h"

#include <QVBoxLayout>

HomeShell::HomeShell(std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), home_(std::make_shared<HomeCubit>()) {
    setObjectName(QStringLiteral("HomeShell"));
    screen_ = new HomeScreen(home_, std::move(onSignOut), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(screen_);
    connect(&StockAlerts::instance(), &StockAlerts::reached, this,
            [this](const QString& message) { AppSnackBar::showError(this, message, kStockAlertMs); });
}

HomeShell::~HomeShell() {
    // The screens go first, then the state they read.
    delete screen_;
    home_->close();
}
