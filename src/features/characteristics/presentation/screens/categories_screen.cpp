#include "features/characteristics/presentation/screens/categories_screen.h"

#include "core/localization/localization.h"
#include "core/widgets/report_sub_nav_chip.h"
#include "features/characteristics/presentation/screens/characteristics_library_screen.h"
#include "features/characteristics/presentation/widgets/categories_units_tab.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace characteristics {

namespace {
constexpr const char* kTabKeys[] = {"catalogueNames.namesTab", "catalogueNames.libraryTab"};
}  // namespace

CategoriesScreen::CategoriesScreen(std::shared_ptr<CharacteristicsCubit> library,
                                   std::shared_ptr<CategoryLocalDatasource> categories,
                                   std::shared_ptr<UnitLocalDatasource> units, QWidget* parent)
    : QWidget(parent), categories_(std::move(categories)), units_(std::move(units)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(16, 12, 16, 0);
    chipRow->setSpacing(8);
    for (int tab = 0; tab < 2; ++tab) {
        auto* chip = new ReportSubNavChip(
            trKey(kTabKeys[tab]), tab == current_, [this, tab] { selectTab(tab); }, this);
        chips_.append(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    stack_ = new QStackedWidget(this);
    namesPage_ = new QWidget(stack_);
    auto* namesLayout = new QVBoxLayout(namesPage_);
    namesLayout->setContentsMargins(16, 16, 16, 16);
    names_ = new CategoriesUnitsTab(categories_, units_, namesPage_);
    namesLayout->addWidget(names_);
    stack_->addWidget(namesPage_);
    library_ = new CharacteristicsLibraryScreen(std::move(library), stack_);
    stack_->addWidget(library_);
    column->addWidget(stack_, 1);

    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
}

void CategoriesScreen::selectTab(int tab) {
    if (tab != libraryTab && tab != namesTab) return;
    current_ = tab;
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(i == tab);
    stack_->setCurrentIndex(tab);
}

void CategoriesScreen::retranslate() {
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setLabel(trKey(kTabKeys[i]));
}

}  // namespace characteristics
