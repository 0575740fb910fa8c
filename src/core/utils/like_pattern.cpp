#include "core/utils/like_pattern.h"

namespace LikePattern {

QString searchText(const QString& text) {
    QString kept = text;
    kept.remove(QChar(u'\0'));
    if (kept.size() > kMaxSearchLength) {
        qsizetype end = kMaxSearchLength;
        if (kept.at(end - 1).isHighSurrogate()) --end;
        kept.truncate(end);
    }
    return kept;
}

QString escape(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped;
}

QString contains(const QString& text) { return QLatin1Char('%') + escape(searchText(text)) + QLatin1Char('%'); }

}  // namespace LikePattern
