#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QKeyEvent;

// A scanner types its code through the active keyboard layout, so each key's text is what
// the layout made of it; only the digits may come in Arabic-Indic form (the Arabic layout's
// digits variant). Keys that arrive at a scanner's pace and end with Enter are rewritten with
// Western digits just before the field's own Enter runs; slower typing is left as typed.
class ScanKeys : public QObject {
public:
    // Most that a scanner leaves between two keys, and the fewest keys that are a scan.
    static constexpr qulonglong kMostGapMs = 50;
    static constexpr int kFewestKeys = 4;

    explicit ScanKeys(QObject* parent = nullptr);
    // Reads the keys typed into `field`, whose Enter ends a scan.
    void watchField(QLineEdit* field);
    // Also reads keys that `widget` hands on to the field (the first of a scan, say).
    void watchFeeder(QObject* widget);

    // What a scanner meant by the key: the text the layout gave it, its Arabic-Indic digits
    // read as Western ones. Empty for a key that types nothing.
    static QString keyReading(const QKeyEvent& event);
    // The keys typed since the last slower one came at a scanner's pace: its Enter is on its way.
    bool underWay() const { return int(run_.size()) >= kFewestKeys; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        QString typed;
        QString read;
        qulonglong at = 0;
    };
    void end(const QKeyEvent& enter);

    QPointer<QLineEdit> field_;
    std::vector<Key> run_;
};
