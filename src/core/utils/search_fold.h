#pragma once

#include <QString>

// The one form in which a name and a search for it are compared, so that a search finds a
// name however its Arabic letters were keyed: the hamza forms of alef (أ إ آ ٱ) read as ا,
// ة as ه, ى and ئ as ي, ؤ as و; the short vowels and other marks and the tatweel are dropped;
// Arabic-Indic and Eastern Arabic-Indic digits read as 0-9; letters are lower-cased.
namespace SearchFold {

QString fold(const QString& text);

// The SQL function that folds a text as fold() does, installed on each connection by
// SearchFoldFunction (core/database), and a call of it on `expression`.
inline constexpr const char* kSqlFunction = "ambrel_fold";
QString sql(const QString& expression);

}  // namespace SearchFold
