#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace pos {

// The search field with its decorative scanner icon, and the categories chip whose menu
// narrows the products to one category.
class PosSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit PosSearchBar(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QPushButton* categoriesChip() const { return chip_; }
    QMenu* categoriesMenu() const { return menu_; }

    // The categories the menu offers, in this order.
    void setCategories(const QStringList& categories);
    QStringList categories() const { return categories_; }
    // Empty: every category.
    void chooseCategory(const QString& category);
    QString category() const { return category_; }

Q_SIGNALS:
    void textChanged(const QString& text);
    void categoryChosen(const QString& category);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void showCategory();

    QLabel* scanner_;
    QLineEdit* field_;
    QPushButton* chip_;
    QMenu* menu_;
    QStringList categories_;
    QString category_;
};

}  // namespace pos
