/*
 * Checks how key events become text when a barcode scanner types under an Arabic keyboard layout.
 * One test asks for the reading of single events; the others play timed key sequences into a
 * watched line edit and compare what it holds when Enter arrives. The pace and length of a run
 * decide whether its digits are turned into Western ones or left as typed. The fixture gives each
 * test a fresh window, field and record of entries.
 */
#include "core/widgets/scan_keys.h"
#include "core/widgets/kit_test_helpers.h"
#include "support/scanner_keys.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// One key event and the text expected from it. The first member only labels a failure; an empty
// reading means the key adds no text.
struct Reading {
    const char* what;
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    QString read;
};

// The layout's own text is the reading, whatever key code the platform reports.
TEST(ScanKeys, ReadsTheTextTheLayoutGave) {
    // Digits of both Arabic sets become Western, so "٦" reads as "6", while letters and signs pass
    // unchanged. Return carries "\r" as its text and still reads as empty.
    const Reading readings[] = {
        {"Arabic-Indic digit under the Arabic layout", Qt::Key_6, QStringLiteral("٦"), Qt::NoModifier, 15, "6"},
        {"Eastern Arabic-Indic digit", 0x06F3, QStringLiteral("۳"), Qt::NoModifier, 0, "3"},
        {"Arabic letter on the Q key", Qt::Key_Q, QStringLiteral("ض"), Qt::NoModifier, 24, QStringLiteral("ض")},
        {"AZERTY's 4: Shift on the apostrophe key", Qt::Key_4, QStringLiteral("4"), Qt::ShiftModifier, 13, "4"},
        {"AZERTY's 1 key unshifted", Qt::Key_Ampersand, QStringLiteral("&"), Qt::NoModifier, 10, "&"},
        {"AZERTY's A key", Qt::Key_A, QStringLiteral("a"), Qt::NoModifier, 24, "a"},
        {"German Z on the US Y key", Qt::Key_Z, QStringLiteral("z"), Qt::NoModifier, 29, "z"},
        {"Caps Lock keeps the letter's case", Qt::Key_C, QStringLiteral("C"), Qt::NoModifier, 54, "C"},
        {"the keypad's asterisk", Qt::Key_Asterisk, QStringLiteral("*"), Qt::KeypadModifier, 63, "*"},
        {"Shift alone types nothing", Qt::Key_Shift, QString(), Qt::ShiftModifier, 50, ""},
        {"Return is no text", Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, 36, ""},
    };
    for (const Reading& r : readings) {
        // The two zeros are the native virtual key and native modifiers, so a reading can't depend
        // on them.
        const QKeyEvent event(QEvent::KeyPress, r.key, r.modifiers, r.scanCode, 0, 0, r.text);
        EXPECT_EQ(ScanKeys::keyReading(event), r.read) << r.what;
    }
}

class ScanKeysField : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(window.get());
        field = new QLineEdit(window.get());
        layout->addWidget(field);
        (new ScanKeys(field))->watchField(field);
        // The text is copied at the moment Enter is handled, so a conversion that came later would
        // not show in the list.
        QObject::connect(field, &QLineEdit::returnPressed, field, [this] { entered << field->text(); });
        window->show();
        field->setFocus();
        // The tests never hand the field to the typist, so it needs the focus first. A failure
        // here also skips the test body.
        ASSERT_TRUE(TestEnv::waitUntil([this] { return field->hasFocus(); }));
    }

    Window window{QSize(400, 100)};
    QLineEdit* field = nullptr;
    QStringList entered;
};

// A scan's Arabic-Indic digits are read as Western ones before Enter reaches the field;
// typing, however Arabic, is left.
TEST_F(ScanKeysField, AScanUnderTheArabicLayoutArrivesAsItsCode) {
    struct Case {
        const char* what;
        qulonglong gapMs;
        QString code;
        QString entered;
    };
    // The longest gap still counted as scanning is kMostGapMs itself; one millisecond more is
    // typing. Length matters too: at 8 ms five digits are converted and three are not. In the
    // mixed code only the digits change, and the letters stay Arabic.
    const Case cases[] = {
        {"a scanner's pace", 8, QStringLiteral("6221234567890"), QStringLiteral("6221234567890")},
        {"letters stay the layout's", 8, QStringLiteral("abc-123"), QStringLiteral("شﻻؤ-123")},
        {"the slowest scanner", ScanKeys::kMostGapMs, QStringLiteral("12345"), QStringLiteral("12345")},
        {"typing", ScanKeys::kMostGapMs + 1, QStringLiteral("12345"), QStringLiteral("١٢٣٤٥")},
        {"too short for a scan", 8, QStringLiteral("123"), QStringLiteral("١٢٣")},
    };
    for (const Case& c : cases) {
        // The field and the list are shared by all cases, so both are emptied to keep each result
        // a single entry.
        field->clear();
        entered.clear();
        ScannerKeys::Typist typist(c.gapMs);
        typist.press(ScannerKeys::underArabicLayout(c.code));
        typist.enter();
        EXPECT_EQ(entered, QStringList{c.entered}) << c.what;
    }
}

TEST_F(ScanKeysField, AQuantityTypedBeforeTheScanStays) {
    // The 700 ms pauses cut the keys into three runs: "3", "*" and the 13-digit code. Only the
    // last is long and quick enough for a scan, so the quantity stays "٣" while the code becomes
    // Western.
    ScannerKeys::Typist typist(8);
    typist.press(ScannerKeys::underArabicLayout(QStringLiteral("3")));
    typist.pause(700);
    typist.press({{Qt::Key_Asterisk, QStringLiteral("*"), Qt::ShiftModifier}});
    typist.pause(700);
    typist.press(ScannerKeys::underArabicLayout(QStringLiteral("6221234567890")));
    typist.enter();
    EXPECT_EQ(entered, QStringList{QStringLiteral("٣*6221234567890")});
}

// Ordinary Arabic typing, Enter included, is what was typed.
TEST_F(ScanKeysField, ArabicTypingStaysAsTyped) {
    ScannerKeys::Typist typist(180);
    // The letters come with an unknown key code, so their text is all there is to go by.
    typist.press({{Qt::Key_unknown, QStringLiteral("ش")},
                  {Qt::Key_unknown, QStringLiteral("ا")},
                  {Qt::Key_unknown, QStringLiteral("ي")},
                  {Qt::Key_Space, QStringLiteral(" ")},
                  {Qt::Key_unknown, QStringLiteral("أ")}});
    typist.enter();
    EXPECT_EQ(entered, QStringList{QStringLiteral("شاي أ")});
}

}  // namespace
