#pragma once

#include <QString>

// Patterns for searches written as "column LIKE ? ESCAPE '\'": what the user typed is
// matched literally, so "_" and "%" find only rows that contain them.
namespace LikePattern {

// Longer searches are cut: no one types more to find a row.
inline constexpr qsizetype kMaxSearchLength = 100;

// The text without NUL characters (SQLite would end the pattern there), cut at
// kMaxSearchLength characters, never inside a surrogate pair.
QString searchText(const QString& text);
// "\" doubled, then "%" and "_" preceded by "\".
QString escape(const QString& text);
// "%", the escaped search text, "%".
QString contains(const QString& text);

}  // namespace LikePattern
