#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class FilterDropdown;
class ProductCubit;
class UnitCubit;

// The unit filter of the products page; it also adds, edits and deletes units.
class UnitFilterDropdown : public QWidget {
    Q_OBJECT
public:
    UnitFilterDropdown(std::shared_ptr<UnitCubit> units, std::shared_ptr<ProductCubit> products,
                       QWidget* parent = nullptr);
    void setSelectedUnitId(std::optional<qint64> id);
    FilterDropdown* dropdown() const { return dropdown_; }

    QCoro::Task<> addUnit();
    QCoro::Task<> editUnit(qint64 id);
    QCoro::Task<> deleteUnit(qint64 id, QString name);

private:
    void render();

    std::shared_ptr<UnitCubit> units_;
    std::shared_ptr<ProductCubit> products_;
    FilterDropdown* dropdown_;
    std::optional<qint64> selectedId_;
};
