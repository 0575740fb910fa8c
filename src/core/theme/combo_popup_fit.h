#pragma once

#include <QObject>

class QComboBox;
class QWidget;

// Every drop-down list opens wide enough for its field and tall enough for all its choices
// (up to the field's maxVisibleItems), below the field when they fit there, else above it,
// else on the larger side, scrolling. Qt sizes the list from rows it has not laid out with
// the application's style yet and may open it narrower than the field; one filter on the
// application measures it again as it opens.
class ComboPopupFit : public QObject {
    Q_OBJECT
public:
    // Installs the filter once for the running application.
    static void install();
    // Where the list of this field opens, in global coordinates, on the field's screen.
    static QRect placement(const QComboBox* combo, const QWidget* popup);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ComboPopupFit(QObject* parent);
};
