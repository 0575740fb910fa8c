#include "core/documents/pdf_typed_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <vector>

namespace PdfTypedText {

namespace {

// Latin ligatures ("ﬁ") and Arabic contextual forms and ligatures.
bool isPresentationForm(char16_t c) { return (c >= 0xFB00 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF); }

QString fromHex(const QByteArray& hex) {
    QString text;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        text += QChar(static_cast<char16_t>(hex.mid(i, 4).toUInt(nullptr, 16)));
    return text;
}

QByteArray toHex(const QString& text) {
    QByteArray hex;
    for (const QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// The glyph-to-text pairs of one ToUnicode map, presentation forms read as their letters;
// empty when the map has a shape this does not know.
std::map<int, QString> typedPairs(const QByteArray& cmap, bool* changed) {
    std::map<int, QString> pairs;
    static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression rangeEntry(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]*>)"));
    static const QRegularExpression charEntry(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]*)>"));
    static const QRegularExpression hexItem(QStringLiteral("<([0-9A-Fa-f]*)>"));
    const QString text = QString::fromLatin1(cmap);
    for (auto block = ranges.globalMatch(text); block.hasNext();) {
        const QString body = block.next().captured(1);
        for (auto entry = rangeEntry.globalMatch(body); entry.hasNext();) {
            const auto m = entry.next();
            const int lo = m.captured(1).toInt(nullptr, 16);
            const int hi = m.captured(2).toInt(nullptr, 16);
            const QString target = m.captured(3);
            if (target.startsWith(QLatin1Char('['))) {
                int g = lo;
                for (auto item = hexItem.globalMatch(target); item.hasNext() && g <= hi; ++g) {
                    pairs[g] = fromHex(item.next().captured(1).toLatin1());
                }
            } else {
                // consecutive glyphs map to consecutive characters from the given one
                const QString first = fromHex(target.mid(1, target.size() - 2).toLatin1());
                if (first.isEmpty()) continue;
                for (int g = lo; g <= hi && g - lo < 0x10000; ++g) {
                    QString mapped = first;
                    mapped[mapped.size() - 1] = QChar(static_cast<char16_t>(first.back().unicode() + (g - lo)));
                    pairs[g] = mapped;
                }
            }
        }
    }
    for (auto block = chars.globalMatch(text); block.hasNext();) {
        const QString body = block.next().captured(1);
        for (auto entry = charEntry.globalMatch(body); entry.hasNext();) {
            const auto m = entry.next();
            pairs[m.captured(1).toInt(nullptr, 16)] = fromHex(m.captured(2).toLatin1());
        }
    }
    for (auto& [glyph, mapped] : pairs) {
        bool form = false;
        for (const QChar c : mapped) form = form || isPresentationForm(c.unicode());
        if (!form) continue;
        mapped = mapped.normalized(QString::NormalizationForm_KC);
        // A ligature's letters are placed across its glyph from left to right by readers,
        // which then read a right-to-left line from the right: the letters go in drawn order.
        if (mapped.size() > 1 && mapped.isRightToLeft()) std::reverse(mapped.begin(), mapped.end());
        *changed = true;
    }
    return pairs;
}

QByteArray writeCmap(const std::map<int, QString>& pairs) {
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<int, QString>> entries;
    for (const auto& [glyph, text] : pairs) {
        if (!text.isEmpty()) entries.emplace_back(glyph, text);
    }
    // A block holds at most 100 entries.
    for (std::size_t start = 0; start < entries.size(); start += 100) {
        const std::size_t end = std::min(entries.size(), start + 100);
        out += QByteArray::number(static_cast<qulonglong>(end - start)) + " beginbfchar\n";
        for (std::size_t i = start; i < end; ++i) {
            out += '<' + QByteArray::number(entries[i].first, 16).rightJustified(4, '0').toUpper() + "> <" +
                   toHex(entries[i].second) + ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

}  // namespace

bool restore(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray pdf = file.readAll();
    file.close();

    static const QRegularExpression reference(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    QSet<int> objects;
    const QString latin = QString::fromLatin1(pdf);
    for (auto it = reference.globalMatch(latin); it.hasNext();) objects.insert(it.next().captured(1).toInt());
    if (objects.isEmpty()) return true;

    const QRegularExpression trailerSize(QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref\\s*(\\d+)\\s*%%EOF\\s*$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const auto trailer = trailerSize.match(latin);
    if (!trailer.hasMatch()) return false;
    const QString dictionary = trailer.captured(1);
    const qint64 previous = trailer.captured(2).toLongLong();
    static const QRegularExpression sizeKey(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootKey(QStringLiteral("/Root\\s+(\\d+ \\d+ R)"));
    static const QRegularExpression infoKey(QStringLiteral("/Info\\s+(\\d+ \\d+ R)"));
    const auto size = sizeKey.match(dictionary);
    const auto root = rootKey.match(dictionary);
    if (!size.hasMatch() || !root.hasMatch()) return false;
    const auto info = infoKey.match(dictionary);

    QByteArray update = "\n";
    std::map<int, qint64> offsets;
    for (const int object : objects) {
        const QByteArray head = '\n' + QByteArray::number(object) + " 0 obj\n";
        const qsizetype at = pdf.indexOf(head);
        if (at < 0) return false;
        const qsizetype dictStart = at + head.size();
        const qsizetype streamWord = pdf.indexOf("stream\n", dictStart);
        if (streamWord < 0) return false;
        const QByteArray dict = pdf.mid(dictStart, streamWord - dictStart);
        static const QRegularExpression lengthKey(QStringLiteral("/Length\\s+(\\d+)\\s*>>"));
        const auto length = lengthKey.match(QString::fromLatin1(dict));
        // Only a plain map: a compressed or indirect one is left as it is.
        if (!length.hasMatch() || dict.contains("/Filter")) continue;
        const QByteArray cmap = pdf.mid(streamWord + 7, length.captured(1).toLongLong());
        bool changed = false;
        const std::map<int, QString> pairs = typedPairs(cmap, &changed);
        if (!changed) continue;
        const QByteArray rewritten = writeCmap(pairs);
        offsets[object] = pdf.size() + update.size();
        update += QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(rewritten.size()) +
                  " >>\nstream\n" + rewritten + "\nendstream\nendobj\n";
    }
    if (offsets.empty()) return true;

    const qint64 xref = pdf.size() + update.size();
    update += "xref\n";
    for (const auto& [object, offset] : offsets) {
        update +=
            QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    update += "trailer\n<< /Size " + size.captured(1).toLatin1() + " /Root " + root.captured(1).toLatin1();
    if (info.hasMatch()) update += " /Info " + info.captured(1).toLatin1();
    update += " /Prev " + QByteArray::number(previous) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const bool written = file.write(update) == update.size() && file.flush();
    file.close();
    return written;
}

QFont documentFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double drawnWidth(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double width = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return width;
}

}  // namespace PdfTypedText
