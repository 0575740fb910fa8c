#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <vector>

// Key presses as a keyboard-wedge scanner makes them, with the times they carry, sent to
// whatever has the focus (a scan's first key may move it).
namespace ScannerKeys {

struct Press {
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 scanCode = 0;
};

// The text each US key gives under the Arabic layout, as the platform reports such a key to
// Qt: the Latin key code and the Arabic text (Arabic-Indic digits on the number row).
inline QString arabicOf(QChar c) {
    static const QString letters = QStringLiteral("شﻻؤيثبلاهتنمةىخحضقسفعرصءغئ");
    if (c.isDigit()) return QString(QChar(char16_t(0x0660 + c.digitValue())));
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return QString(letters.at(c.unicode() - u'a'));
    return QString(c);
}

inline std::vector<Press> underArabicLayout(const QString& code) {
    std::vector<Press> presses;
    for (const QChar c : code) {
        if (c.isDigit())
            presses.push_back({Qt::Key_0 + c.digitValue(), arabicOf(c)});
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            presses.push_back({Qt::Key_A + (c.unicode() - u'a'), arabicOf(c)});
        else if (c == QLatin1Char('*'))
            presses.push_back({Qt::Key_Asterisk, QStringLiteral("*"), Qt::ShiftModifier});
        else
            presses.push_back({c.unicode(), QString(c)});
    }
    return presses;
}

// The keys of a code on a layout whose keys give its characters as typed (digits, Latin letters).
inline std::vector<Press> asTyped(const QString& code) {
    std::vector<Press> presses;
    for (const QChar c : code) {
        if (c.isDigit())
            presses.push_back({Qt::Key_0 + c.digitValue(), QString(c)});
        else if (c.isLetter() && c.unicode() < 0x80)
            presses.push_back({Qt::Key_A + (c.toLower().unicode() - u'a'), QString(c)});
        else
            presses.push_back({c.unicode(), QString(c)});
    }
    return presses;
}

// Sends each press and its release at `clock`, `gapMs` apart, then Enter after as long.
class Typist {
public:
    explicit Typist(qulonglong gapMs, qulonglong start = 1000) : gap_(gapMs), clock_(start) {}

    void press(const std::vector<Press>& presses) {
        for (const Press& p : presses) send(p);
    }
    void enter() { send({Qt::Key_Return, QStringLiteral("\r")}); }
    void pause(qulonglong ms) { clock_ += ms; }

private:
    void send(const Press& p) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // As the platform delivers: to the focus, else to the active window itself.
            QWidget* target = QApplication::focusWidget();
            if (!target) target = QApplication::activeWindow();
            if (!target) return;
            QKeyEvent event(type, p.key, p.modifiers, p.scanCode, 0, 0, p.text);
            event.setTimestamp(clock_);
            QApplication::sendEvent(target, &event);
        }
        clock_ += gap_;
    }

    qulonglong gap_;
    qulonglong clock_;
};

}  // namespace ScannerKeys
