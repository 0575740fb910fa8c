#pragma once

#include "features/characteristics/domain/entities/characteristic.h"

#include <QWidget>

#include <functional>
#include <memory>

class AppIconButton;
class QCheckBox;
class QVariantAnimation;

namespace characteristics {

class CharacteristicsCubit;

// The library table's column widths, shared by the header row and the rows.
namespace LibraryColumns {
inline constexpr int selection = 40;
inline constexpr int status = 80;
inline constexpr int actions = 88;
inline constexpr int nameFlex = 3;
inline constexpr int typeFlex = 2;
inline constexpr int categoriesFlex = 3;
inline constexpr int usageFlex = 1;
}  // namespace LibraryColumns

// Active selection characteristics without any active value cannot be used on a product yet.
bool needsConfiguration(const Characteristic& characteristic);

// One row of the library table.
class LibraryCharacteristicRow : public QWidget {
    Q_OBJECT
public:
    LibraryCharacteristicRow(Characteristic characteristic, bool selected, std::function<void(bool)> onToggle,
                             std::function<void()> onEdit, std::function<void(QPoint)> onContext,
                             std::shared_ptr<CharacteristicsCubit> cubit, QWidget* parent = nullptr);

    const Characteristic& characteristic() const { return characteristic_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHovered() const { return hovered_; }

    QCheckBox* checkBox() const { return check_; }
    AppIconButton* editButton() const { return edit_; }
    AppIconButton* moreButton() const { return more_; }
    QWidget* badge() const { return badge_; }
    // The texts of the assigned-categories cell, in order ("Unassigned" when none).
    QStringList categoryChipTexts() const;
    QString overflowToolTip() const;
    QString usageText() const;

    // Opens the category assignment for this row's characteristic.
    void openAssignment();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor targetBackground() const;
    void animateBackground();

    Characteristic characteristic_;
    bool selected_;
    bool hovered_ = false;
    std::function<void()> onEdit_;
    std::function<void(QPoint)> onContext_;
    std::shared_ptr<CharacteristicsCubit> cubit_;
    QCheckBox* check_;
    AppIconButton* edit_;
    AppIconButton* more_;
    QWidget* badge_ = nullptr;
    QStringList chipTexts_;
    QString overflowToolTip_;
    QString usage_;
    QColor background_;
    QVariantAnimation* fade_;
};

// The column headings that line up with the rows.
QWidget* buildLibraryHeaderRow(QWidget* parent = nullptr);

}  // namespace characteristics
