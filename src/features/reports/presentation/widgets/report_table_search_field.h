#pragma once

#include <QLineEdit>

#include <functional>

namespace reports {

// The table's search box: 220 × 28, dense, outlined; every edit reports the whole text.
class ReportTableSearchField : public QLineEdit {
    Q_OBJECT
public:
    ReportTableSearchField(std::function<void(const QString&)> onChanged, const QString& hint,
                           QWidget* parent = nullptr);

    void setHint(const QString& hint) { setPlaceholderText(hint); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeText();
};

}  // namespace reports
