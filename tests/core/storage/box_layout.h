#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <bit>

// Builds box file bytes field by field, straight from the documented frame layout, so the
// tests do not depend on the encoder they check.
struct BoxLayout {
    QByteArray bytes;

    BoxLayout& u8(quint8 v) {
        bytes.append(static_cast<char>(v));
        return *this;
    }
    BoxLayout& u32(quint32 v) {
        char raw[4];
        qToLittleEndian(v, raw);
        bytes.append(raw, 4);
        return *this;
    }
    BoxLayout& f64(double v) {
        char raw[8];
        qToLittleEndian(std::bit_cast<quint64>(v), raw);
        bytes.append(raw, 8);
        return *this;
    }
    BoxLayout& text(const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        u8(4).u32(static_cast<quint32>(utf8.size()));
        bytes.append(utf8);
        return *this;
    }
};

// A profile frame without its checksum: length, key kind 0, key, type 32, 3 fields.
inline QByteArray userFrameBody(quint32 key, const QString& name, const QString& path, double millis) {
    BoxLayout body;
    body.u8(0).u32(key).u8(32).u8(3);
    body.u8(0).text(name);
    body.u8(1).text(path);
    body.u8(2).u8(18).f64(millis).u8(0);
    BoxLayout frame;
    frame.u32(static_cast<quint32>(4 + body.bytes.size() + 4));
    return frame.bytes + body.bytes;
}

inline QByteArray withChecksum(QByteArray frame, quint32 crc) {
    BoxLayout tail;
    tail.u32(crc);
    return frame + tail.bytes;
}
