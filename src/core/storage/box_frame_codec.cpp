#include "core/storage/box_frame_codec.h"

#include "core/storage/box_reader.h"
#include "core/storage/box_writer.h"

#include <QtEndian>

#include <array>
#include <exception>

namespace {

constexpr qsizetype kLengthSize = 4;
constexpr qsizetype kChecksumSize = 4;
// Length, the smallest key (kind byte + empty text length) and the checksum.
constexpr qsizetype kMinimumFrame = kLengthSize + 2 + kChecksumSize;

constexpr std::array<quint32, 256> makeCrcTable() {
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> kCrcTable = makeCrcTable();

}  // namespace

quint32 BoxFrameCodec::crc32(QByteArrayView bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) crc = kCrcTable[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray BoxFrameCodec::encode(const BoxKey& key, const BoxValue& value, const BoxAdapters& adapters) {
    BoxWriter body(adapters);
    body.writeKey(key);
    body.write(value);

    BoxWriter frame(adapters);
    frame.writeUint32(static_cast<quint32>(kLengthSize + body.bytes().size() + kChecksumSize));
    QByteArray bytes = frame.bytes() + body.bytes();
    char checksum[4];
    qToLittleEndian(crc32(bytes), checksum);
    bytes.append(checksum, 4);
    return bytes;
}

BoxFrameCodec::Parsed BoxFrameCodec::parse(QByteArrayView file, const BoxAdapters& adapters) {
    Parsed parsed;
    parsed.intact.reserve(file.size());
    qsizetype offset = 0;
    while (offset < file.size()) {
        if (file.size() - offset < kLengthSize) {
            parsed.damaged = true;
            break;
        }
        const auto length = static_cast<qsizetype>(qFromLittleEndian<quint32>(file.data() + offset));
        if (length < kMinimumFrame || length > file.size() - offset) {
            // Without a length to trust, where the next frame starts is unknown.
            parsed.damaged = true;
            break;
        }
        const QByteArrayView frame = file.sliced(offset, length);
        offset += length;
        const QByteArrayView covered = frame.first(length - kChecksumSize);
        if (qFromLittleEndian<quint32>(frame.data() + covered.size()) != crc32(covered)) {
            parsed.damaged = true;
            continue;
        }

        BoxReader reader(covered.sliced(kLengthSize), adapters);
        BoxFrame entry;
        try {
            entry.key = reader.readKey();
        } catch (const std::exception&) {
            parsed.damaged = true;  // an intact checksum over a key we cannot read
            continue;
        }
        if (reader.remaining() == 0) {
            entry.deleted = true;
        } else {
            try {
                entry.value = reader.read();
                if (reader.remaining() != 0) entry.value.reset();
            } catch (const std::exception&) {
                entry.value.reset();
            }
        }
        parsed.frames.push_back(std::move(entry));
        parsed.intact.append(frame);
    }
    return parsed;
}
