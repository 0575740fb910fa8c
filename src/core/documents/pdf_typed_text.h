#pragma once

#include <QFont>
#include <QString>

// Qt's PDF writer maps each drawn glyph back to the first character the font gives it
// for, so joined Arabic letters come back from the file as presentation forms
// ("ﺗﻘﺮﻳﺮ" rather than "تقرير"), a Latin ligature as one sign ("Proﬁt"), and a plain
// search for the typed word fails. This rewrites
// the file's glyph-to-text maps so that every presentation form reads as the letters it
// stands for, as an incremental update appended to the file (the drawn pages are left as
// they are). Answers false when the file was left unchanged because it could not be read.
namespace PdfTypedText {
bool restore(const QString& path);

// A font that covers the Latin and the Arabic texts, so an Arabic document is joined text.
// Not the interface's Inter: its contextual forms of ":" and "-" between digits leave no
// text behind in the PDF, so dates and invoice numbers could not be searched or copied.
QFont documentFont(int pixelSize, bool bold = false);

// The width of a text on one line as a layout draws it: an Arabic word comes from its
// fallback face in joined forms, which the primary font's metrics measure short.
double drawnWidth(const QFont& font, const QString& text);
}  // namespace PdfTypedText
