#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QWidget;

// Return in a single-line field of a form saves it, as its Save button does. A line edit
// passes on the Return it does not use, so the form sees it after every field inside it had
// its turn: a multi-line field keeps Return for its new line, a list or a picker that reads
// Return keeps it, and a button with the keyboard is left to its own key.
class ReturnKeySave : public QObject {
public:
    ReturnKeySave(QWidget* form, std::function<void()> save);

    // A field a scanner types into: Return that ends a scan (keys at a scanner's pace, as
    // ScanKeys reads them) belongs to the scan and saves nothing; typed by hand, it saves.
    void takeScansIn(QLineEdit* field);
    // Fields for which Return is not the form's (a part of the page with a form of its own).
    void setLeftOut(std::function<bool(const QWidget* field)> leftOut) { leftOut_ = std::move(leftOut); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ScanField {
        QPointer<QLineEdit> field;
        std::vector<qulonglong> run;  // when each key of the current run came
        bool endedScan = false;       // the last Return ended a scan
    };
    void readScanKey(ScanField& scan, const QKeyEvent& key);
    bool saves(const QKeyEvent& key) const;

    QWidget* form_;
    std::function<void()> save_;
    std::function<bool(const QWidget*)> leftOut_;
    std::vector<ScanField> scanFields_;
};
