#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pos {

// The customer strip at the top of the cart panel.
class CustomerCard : public QWidget {
    Q_OBJECT
public:
    // Without onEdit the edit button is disabled, its tooltip saying why.
    CustomerCard(const QString& name, std::function<void()> onEdit, QWidget* parent = nullptr);
    QPushButton* editButton() const { return edit_; }
    // On a short screen: tighter, without the loyalty hint.
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* icon_;
    QLabel* name_;
    QLabel* hint_;
    QPushButton* edit_;
};

}  // namespace pos
