#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class CategoryRepository;
class QStackedWidget;
class ReportSubNavChip;
class UnitRepository;

namespace characteristics {

class CategoriesUnitsTab;
class CharacteristicsCubit;
class CharacteristicsLibraryScreen;

// The Categories destination: the characteristics library, and beside it the categories and
// units with their product counts.
class CategoriesScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { libraryTab = 0, namesTab = 1 };

    CategoriesScreen(std::shared_ptr<CharacteristicsCubit> library, std::shared_ptr<CategoryRepository> categories,
                     std::shared_ptr<UnitRepository> units, QWidget* parent = nullptr);

    void selectTab(int tab);
    int currentTab() const { return current_; }
    CharacteristicsLibraryScreen* library() const { return library_; }
    // Made the first time its tab is chosen; null before.
    CategoriesUnitsTab* names() const { return names_; }
    QList<ReportSubNavChip*> tabChips() const { return chips_; }

private:
    void retranslate();

    std::shared_ptr<CategoryRepository> categories_;
    std::shared_ptr<UnitRepository> units_;
    QList<ReportSubNavChip*> chips_;
    QStackedWidget* stack_;
    CharacteristicsLibraryScreen* library_;
    QWidget* namesPage_;
    CategoriesUnitsTab* names_ = nullptr;
    int current_ = libraryTab;
};

}  // namespace characteristics
