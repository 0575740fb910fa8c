#pragma once

#include <QString>

// Pieces of a sentence that keep their own direction inside the other language's text
// (Unicode isolates), as the printed documents keep theirs: an amount with its currency
// mark, a date, a path.
namespace BidiText {

// First strong isolate: the piece takes the direction of its own first letter.
QString isolated(const QString& text);
// Left-to-right isolate: a path or code reads left to right, its slashes where they stand.
QString leftToRight(const QString& text);

}  // namespace BidiText
