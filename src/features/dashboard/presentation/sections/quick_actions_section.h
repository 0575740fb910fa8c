#pragma once

#include "core/theme/app_theme.h"
#include "core/widgets/decorated_box.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace dashboard {

class ColumnsBox;

struct QuickAction {
    QString id;
    QString title;
    QString description;
    QString icon;
    QColor color;
    QColor backgroundColor;
};

// The four shortcuts, translated and coloured for the current theme.
QList<QuickAction> quickActions();
// One row of four from 700 wide, else two per row.
int quickActionColumnsFor(int width);

// One shortcut; its look eases between rest and hover over 180 ms.
class QuickActionCard : public DecoratedBox {
    Q_OBJECT
public:
    QuickActionCard(QuickAction action, std::function<void(const QuickAction&)> onTap, QWidget* parent = nullptr);
    const QuickAction& action() const { return action_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QuickAction action_;
    std::function<void(const QuickAction&)> onTap_;
};

class QuickActionsSection : public QWidget {
    Q_OBJECT
public:
    explicit QuickActionsSection(std::function<void(const QuickAction&)> onAction, QWidget* parent = nullptr);
    ColumnsBox* box() const { return box_; }
    QList<QuickActionCard*> cards() const { return cards_; }

private:
    ColumnsBox* box_;
    QList<QuickActionCard*> cards_;
};

}  // namespace dashboard
