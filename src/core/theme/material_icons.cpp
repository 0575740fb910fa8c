#include "core/theme/material_icons.h"

#include "core/theme/material_icon_codepoints.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

char32_t lookup(const QByteArray& name) {
    using MaterialIconCodepoints::Entry;
    const Entry* begin = MaterialIconCodepoints::kEntries;
    const Entry* end = begin + MaterialIconCodepoints::kCount;
    const Entry* it = std::lower_bound(begin, end, name.constData(),
                                       [](const Entry& e, const char* key) { return std::strcmp(e.name, key) < 0; });
    if (it != end && std::strcmp(it->name, name.constData()) == 0) return it->codepoint;
    return 0;
}

}  // namespace

namespace MaterialIcons {

QString family() { return QStringLiteral("Material Icons"); }

char32_t codepoint(const QString& name) {
    const QByteArray key = name.toLatin1();
    if (char32_t cp = lookup(key)) return cp;
    for (const char* suffix : {"_outlined", "_rounded", "_sharp"}) {
        if (!key.endsWith(suffix)) continue;
        const QByteArray base = key.left(key.size() - static_cast<int>(std::strlen(suffix)));
        if (QByteArray(suffix) == "_outlined") {
            if (char32_t cp = lookup(base + "_outline")) return cp;
        }
        return lookup(base);
    }
    return 0;
}

QString glyph(const QString& name) {
    const char32_t cp = codepoint(name);
    if (cp == 0) return {};
    return QString::fromUcs4(&cp, 1);
}

QFont font(qreal pixelSize) {
    QFont f;
    f.setFamilies({family()});
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal size) {
    const QString text = glyph(name);
    if (text.isEmpty()) return;
    if (size <= 0) size = std::min(rect.width(), rect.height());
    painter.save();
    painter.setFont(font(size));
    painter.setPen(color);
    const qreal px = qMax(1, qRound(size));
    // The font's em square runs from the baseline up by one em, so it can be centred exactly.
    const QPointF baseline(rect.center().x() - px / 2.0, rect.center().y() + px / 2.0);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(baseline, text);
    painter.restore();
}

QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QRectF(0, 0, size, size), name, color, size);
    return pm;
}

QIcon icon(const QString& name, const QColor& color, int size) {
    QIcon result;
    result.addPixmap(pixmap(name, color, size, 1.0));
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

QString pngFile(const QString& name, const QColor& color, int size) {
    static QTemporaryDir dir;
    static QHash<QString, QString> files;
    const QString key = QStringLiteral("%1_%2_%3").arg(name, color.name(QColor::HexArgb).mid(1)).arg(size);
    if (auto it = files.constFind(key); it != files.constEnd()) return *it;
    const QString path = QDir(dir.path()).filePath(key + QStringLiteral(".png"));
    pixmap(name, color, size, 2.0).toImage().save(path);
    files.insert(key, path);
    return path;
}

}  // namespace MaterialIcons
