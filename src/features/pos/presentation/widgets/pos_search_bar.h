#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace pos {

// The search field with its decorative scanner icon and the categories chip.
class PosSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit PosSearchBar(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* scanner_;
    QLineEdit* field_;
    QWidget* chip_;
    QLabel* chipIcon_;
    QLabel* chipText_;
};

}  // namespace pos
