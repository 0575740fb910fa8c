#pragma once

#include <QWidget>

class AppLabel;

namespace stock_adjustment {

// An icon above a title and a subtitle, centred.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;

private:
    AppLabel* title_;
    AppLabel* subtitle_;
};

}  // namespace stock_adjustment
