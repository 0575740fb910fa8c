#include "features/home/presentation/screens/home_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/home_cubit.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "core/widgets/sidebar/sidebar_cubit.h"
#include "core/widgets/sidebar/sidebar_nav_entry.h"
#include "features/home/presentation/widgets/destination_placeholder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

HomeScreen::HomeScreen(std::shared_ptr<HomeCubit> home, std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), home_(std::move(home)) {
    setObjectName(QStringLiteral("HomeScreen"));
    DebugLogger::log(QStringLiteral("HomeScreen build"));
    // The process-wide sidebar state; the shell never closes it.
    auto sidebarCubit = serviceLocator().get<SidebarCubit>();
    HomeCubit* cubit = home_.get();
    sidebar_ = new SideBarLayout(
        sidebarCubit, home_->state().index, [cubit](int index) { cubit->navigate(index); }, std::move(onSignOut));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("HomeContent"));
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addWidget(content, 1);

    connect(home_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::render() {
    const int index = home_->state().index;
    sidebar_->setSelectedIndex(index);
    // The same index again (clearAction) keeps the screen and what it has loaded.
    if (index == screenIndex_ && screen_) return;
    if (screen_) {
        content_->removeWidget(screen_);
        delete screen_.data();
    }
    screenIndex_ = index;
    screen_ = _buildScreen(index);
    content_->addWidget(screen_);
}

namespace {
HomeScreen::ScreenFactory& screenFactory() {
    static HomeScreen::ScreenFactory factory;
    return factory;
}
}  // namespace

void HomeScreen::setScreenFactory(ScreenFactory factory) { screenFactory() = std::move(factory); }

QWidget* HomeScreen::_buildScreen(int index) {
    const QList<SidebarNavEntry>& entries = SidebarNavEntry::all();
    const int safe = qBound(0, index, int(entries.size()) - 1);
    if (screenFactory()) {
        if (QWidget* screen = screenFactory()(safe, home_)) return screen;
    }
    return new DestinationPlaceholder(entries[safe].labelKey);
}
