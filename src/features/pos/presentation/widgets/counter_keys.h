#pragma once

#include "core/dialogs/app_dialog.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QShortcut;

namespace pos {

// What the counter's function keys do.
enum class CounterKey { help, cash, card, split, reprint, drawer, refundLine, complete };

struct CounterKeyEntry {
    CounterKey action;
    int key;              // a Qt::Key
    const char* textKey;  // what it does, translated
};

// The keys in the order the help lists them.
const std::vector<CounterKeyEntry>& counterKeys();
// The key's name as the hints show it ("F2").
QString counterKeyName(CounterKey action);

// The counter's function keys on a page: each runs its action while the keyboard is
// anywhere in the page (not in a dialog over it). Ctrl+Return completes too, and Escape
// runs onEscape.
class CounterKeys : public QObject {
    Q_OBJECT
public:
    CounterKeys(QWidget* page, std::map<CounterKey, std::function<void()>> actions, std::function<void()> onEscape);

    QShortcut* shortcut(CounterKey action) const;

private:
    std::map<CounterKey, QShortcut*> shortcuts_;
};

// A small chip naming the key in the button's top trailing corner, kept there as the button
// resizes; the tooltip names it too.
void showKeyHint(QWidget* button, CounterKey action);

// The list of the counter's keys over the page; Escape, F1 or a click outside closes it.
class CounterKeysHelp : public AppDialog {
    Q_OBJECT
public:
    explicit CounterKeysHelp(QWidget* parent = nullptr);

    // Key name and description of each row, in order.
    QList<QPair<QString, QString>> rowTexts() const { return rows_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QPair<QString, QString>> rows_;
};

}  // namespace pos
