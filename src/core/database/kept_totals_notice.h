#pragma once

#include <QObject>
#include <QStringList>

// Announces, on the user-interface thread, that kept totals were rebuilt from the rows while
// the file stayed open (KeptTotalsWatch): a page showing their figures reads them again, as
// what it shows may be what was just repaired.
class KeptTotalsNotice : public QObject {
    Q_OBJECT
public:
    static KeptTotalsNotice& instance();

Q_SIGNALS:
    // The kept tables whose figures were rebuilt.
    void rebuilt(const QStringList& tables);

private:
    KeptTotalsNotice() = default;
};
