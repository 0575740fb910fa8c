#pragma once

#include "core/storage/box_type_adapter.h"
#include "core/storage/box_value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

// One write of one key. Frame layout (all numbers little-endian):
//   uint32 frame length (the whole frame: these 4 bytes and the checksum included)
//   key    (kind 0: uint32; kind 1: length byte + ASCII)
//   value  (type byte + payload; absent in a deletion frame)
//   uint32 CRC-32 (zlib's) of every byte before it
struct BoxFrame {
    BoxKey key;
    // Absent for a deletion, and for a value that is intact but of a type this program
    // cannot read (its bytes are kept in the file all the same).
    std::optional<BoxValue> value;
    bool deleted = false;
};

class BoxFrameCodec {
public:
    struct Parsed {
        std::vector<BoxFrame> frames;
        // The intact frames' bytes, in file order. A damaged frame (a bad checksum, a key
        // that cannot be read, a frame cut short) is not part of the box.
        QByteArray intact;
        // Some bytes of the file belong to no intact frame.
        bool damaged = false;
    };

    // zlib's CRC-32: reflected polynomial 0xEDB88320, initial value and final xor all ones.
    static quint32 crc32(QByteArrayView bytes);

    static QByteArray encode(const BoxKey& key, const BoxValue& value, const BoxAdapters& adapters);

    // Reads every intact frame. A damaged frame whose length fits in the file is skipped
    // by that length; one whose length does not fit ends the reading.
    static Parsed parse(QByteArrayView file, const BoxAdapters& adapters);
};
