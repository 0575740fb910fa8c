#pragma once

#include "core/utils/scale_code.h"

#include <QWidget>

#include <functional>
#include <vector>

class AppLabel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace settings {

// The layouts of the shop's scale labels, one row each: the prefix, the item code's and the
// value's digits, what the value is and its decimals, and a price check digit; under each
// row what is wrong with it or a code it reads. Every edit reports the whole list as the
// settings keep it (ScaleCode::toText).
class ScalePatternsField : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QLineEdit* prefix;
        QSpinBox* itemDigits;
        QSpinBox* valueDigits;
        QComboBox* value;
        QSpinBox* decimals;
        QCheckBox* priceCheckDigit;
        QPushButton* remove;
        AppLabel* note;
    };

    ScalePatternsField(const QString& text, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    // Rebuilt only when the text is not what the rows already hold.
    void setValue(const QString& text);

    QPushButton* addButton() const { return add_; }
    const std::vector<Row>& rows() const { return rows_; }
    AppLabel* emptyNote() const { return empty_; }

    // What a row's note says: the pattern's fault, or a code it reads.
    static QString noteOf(const ScaleCode::Pattern& pattern);

private:
    void rebuild();
    void edited(std::size_t index);
    void report();

    std::function<void(const QString&)> onChanged_;
    std::vector<ScaleCode::Pattern> patterns_;
    std::vector<Row> rows_;
    QVBoxLayout* rowsLayout_;
    AppLabel* empty_;
    QPushButton* add_;
    bool applying_ = false;
};

}  // namespace settings
