#include "core/utils/search_fold.h"

#include <array>

namespace SearchFold {

namespace {

struct Change {
    char16_t from;
    char16_t to;  // 0: dropped
};

constexpr char16_t kAlef = 0x0627;
constexpr char16_t kYeh = 0x064A;

constexpr std::array kChanges = [] {
    std::array<Change, 41> changes{};
    std::size_t n = 0;
    for (const char16_t alef : {char16_t(0x0623), char16_t(0x0625), char16_t(0x0622), char16_t(0x0671)})
        changes[n++] = {alef, kAlef};
    changes[n++] = {0x0629, 0x0647};  // taa marbuta
    changes[n++] = {0x0649, kYeh};    // alef maqsura
    changes[n++] = {0x0624, 0x0648};  // waw with hamza
    changes[n++] = {0x0626, kYeh};    // yeh with hamza
    // The harakat, tanween, shadda, sukun, the combining maddah and hamzas, the dagger alef
    // and the tatweel.
    for (char16_t mark = 0x064B; mark <= 0x0655; ++mark) changes[n++] = {mark, 0};
    changes[n++] = {0x0670, 0};
    changes[n++] = {0x0640, 0};
    for (char16_t digit = 0; digit < 10; ++digit) {
        changes[n++] = {char16_t(0x0660 + digit), char16_t(u'0' + digit)};
        changes[n++] = {char16_t(0x06F0 + digit), char16_t(u'0' + digit)};
    }
    return changes;
}();

// 0xFFFF: kept as it is.
constexpr char16_t kKeep = 0xFFFF;

constexpr char16_t changeOf(char16_t c) {
    if (c < 0x0600 || c > 0x06FF) return kKeep;
    for (const Change& change : kChanges)
        if (change.from == c) return change.to;
    return kKeep;
}

constexpr char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

constexpr char16_t kLam = 0x0644;

// Drops the definite article from each word of four letters or more that starts with it, as
// often as it starts it, so that folding a folded text changes nothing ("الالوان" -> "الوان" ->
// "وان"). Shorter words keep their letters: "الة" is a word, not an article.
QString withoutArticles(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text.at(i).isLetter()) {
            out += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text.at(end).isLetter()) ++end;
        qsizetype start = i;
        while (end - start >= 4 && text.at(start) == QChar(kAlef) && text.at(start + 1) == QChar(kLam)) start += 2;
        out += QStringView(text).mid(start, end - start);
        i = end;
    }
    return out;
}

}  // namespace

QString fold(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool ascii = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += QChar(lowerAscii(u));
            continue;
        }
        const char16_t to = changeOf(u);
        if (to == 0) continue;
        if (to != kKeep) {
            out += QChar(to);
            continue;
        }
        ascii = false;
        out += c;
    }
    return ascii ? out : withoutArticles(out.toLower());
}

QString sql(const QString& expression) {
    return QStringLiteral("%1(%2)").arg(QLatin1StringView(kSqlFunction), expression);
}

}  // namespace SearchFold
