#pragma once

#include "core/theme/app_theme_colors.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace characteristics {

// The bar above the library table while characteristics are selected.
class BulkActionsBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> selectAll = {};
        std::function<void()> clear = {};
        std::function<void()> archive = {};
        std::function<void()> exportSelected = {};
        std::function<void()> remove = {};
    };
    BulkActionsBar(int selectedCount, int pageRowCount, Actions actions, QWidget* parent = nullptr);

    QString countText() const;
    // Null when every row of the page could already be selected.
    QAbstractButton* selectAllButton() const { return selectAll_; }
    QAbstractButton* clearButton() const { return clear_; }
    QAbstractButton* archiveButton() const { return archive_; }
    QAbstractButton* exportButton() const { return export_; }
    QAbstractButton* deleteButton() const { return delete_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString countText_;
    QAbstractButton* selectAll_ = nullptr;
    QAbstractButton* clear_;
    QAbstractButton* archive_;
    QAbstractButton* export_;
    QAbstractButton* delete_;
};

// A flat text button with an optional leading icon, in a theme colour.
QAbstractButton* flatTextButton(const QString& text, const QString& icon, AppThemeColors::Role color, QWidget* parent);

}  // namespace characteristics
