#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class CategoryLocalDatasource;
class QStackedWidget;
class ReportSubNavChip;
class UnitLocalDatasource;

namespace characteristics {

class CategoriesUnitsTab;
class CharacteristicsCubit;
class CharacteristicsLibraryScreen;

// The Categories destination: the categories and units with their product counts first, and
// beside them the characteristics library.
class CategoriesScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { namesTab = 0, libraryTab = 1 };

    CategoriesScreen(std::shared_ptr<CharacteristicsCubit> library, std::shared_ptr<CategoryLocalDatasource> categories,
                     std::shared_ptr<UnitLocalDatasource> units, QWidget* parent = nullptr);

    void selectTab(int tab);
    int currentTab() const { return current_; }
    CharacteristicsLibraryScreen* library() const { return library_; }
    CategoriesUnitsTab* names() const { return names_; }
    QList<ReportSubNavChip*> tabChips() const { return chips_; }

private:
    void retranslate();

    std::shared_ptr<CategoryLocalDatasource> categories_;
    std::shared_ptr<UnitLocalDatasource> units_;
    QList<ReportSubNavChip*> chips_;
    QStackedWidget* stack_;
    CharacteristicsLibraryScreen* library_;
    QWidget* namesPage_;
    CategoriesUnitsTab* names_ = nullptr;
    int current_ = namesTab;
};

}  // namespace characteristics
