#include "core/utils/semantic_version.h"

#include <QStringList>

#include <functional>

namespace {

// Reads like a platform integer parser without radix: blanks around the digits are
// ignored and a "0x" prefix reads as hexadecimal.
std::optional<int> readSegment(const QString& segment) {
    const QString s = segment.trimmed();
    bool ok = false;
    int value = 0;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = s.mid(2).toInt(&ok, 16);
        if (s.size() == 2) ok = false;
    } else {
        value = s.toInt(&ok, 10);
    }
    if (!ok || value < 0) return std::nullopt;
    return value;
}

}  // namespace

SemanticVersion SemanticVersion::parse(const QString& text) {
    QString core = text.trimmed();
    const qsizetype cut = [&] {
        const qsizetype dash = core.indexOf(QLatin1Char('-'));
        const qsizetype plus = core.indexOf(QLatin1Char('+'));
        if (dash < 0) return plus;
        if (plus < 0) return dash;
        return std::min(dash, plus);
    }();
    if (cut >= 0) core = core.left(cut);

    const QStringList segments = core.split(QLatin1Char('.'));
    if (core.isEmpty() || segments.isEmpty() || segments.size() > 4)
        throw std::invalid_argument(("Invalid version string: \"" + text + "\"").toStdString());

    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < segments.size(); ++i) {
        const auto value = readSegment(segments[i]);
        if (!value) throw std::invalid_argument(("Invalid version segment in: \"" + text + "\"").toStdString());
        values[i] = *value;
    }
    return SemanticVersion{values[0], values[1], values[2]};
}

std::optional<SemanticVersion> SemanticVersion::tryParse(const QString& text) {
    try {
        return parse(text);
    } catch (...) {
        return std::nullopt;
    }
}

int SemanticVersion::compareTo(const SemanticVersion& other) const {
    if (major != other.major) return major < other.major ? -1 : 1;
    if (minor != other.minor) return minor < other.minor ? -1 : 1;
    if (patch != other.patch) return patch < other.patch ? -1 : 1;
    return 0;
}

QString SemanticVersion::toString() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }

std::size_t SemanticVersion::hash() const {
    std::size_t h = std::hash<int>{}(major);
    h = h * 31 + std::hash<int>{}(minor);
    h = h * 31 + std::hash<int>{}(patch);
    return h;
}
