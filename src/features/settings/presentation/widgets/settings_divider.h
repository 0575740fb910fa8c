#pragma once

#include <QWidget>

namespace settings {

// A 1-pixel rule in the outline-variant colour.
class SettingsDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace settings
