#pragma once

#include <QString>
#include <QWidget>

class PageHeader;

// A destination whose screen is not mounted yet: an empty page titled with its sidebar label.
class DestinationPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit DestinationPlaceholder(QString titleKey, QWidget* parent = nullptr);

    QString titleKey() const { return titleKey_; }
    PageHeader* header() const { return header_; }

private:
    QString titleKey_;
    PageHeader* header_;
};
