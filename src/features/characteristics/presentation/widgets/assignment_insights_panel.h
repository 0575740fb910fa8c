#pragma once

#include <QWidget>

#include <memory>

class AppLabel;
class MaterialIconView;

namespace characteristics {

class CharacteristicsCubit;

// Three hints about how characteristics are assigned to categories, from the library
// statistics of the state holder.
class AssignmentInsightsPanel : public QWidget {
    Q_OBJECT
public:
    explicit AssignmentInsightsPanel(std::shared_ptr<CharacteristicsCubit> cubit, QWidget* parent = nullptr);

    QString unassignedText() const;
    QString averageText() const;
    // The colour role of the unassigned hint: success or warning.
    bool unassignedIsWarning() const { return warning_; }

private:
    void render();

    std::shared_ptr<CharacteristicsCubit> cubit_;
    AppLabel* unassigned_;
    AppLabel* average_;
    MaterialIconView* unassignedIcon_;
    QWidget* unassignedTile_;
    bool warning_ = false;
};

}  // namespace characteristics
