#pragma once

#include "core/storage/box_type_adapter.h"
#include "core/storage/box_value.h"

#include <QByteArray>

// Little-endian encoder of keys and values in the box file's layout.
class BoxWriter {
public:
    explicit BoxWriter(const BoxAdapters& adapters) : adapters_(adapters) {}

    void writeByte(quint8 value);
    void writeUint32(quint32 value);
    void writeDouble(double value);
    void writeBool(bool value);
    // Byte length (4 bytes), then UTF-8; no type byte.
    void writeString(const QString& value);

    // Key kind 0 and 4 bytes, or key kind 1, a length byte and the ASCII text.
    // Throws for a text key that is not ASCII or longer than 255 characters.
    void writeKey(const BoxKey& key);
    // Type byte, then the payload. Throws for a record type without an adapter.
    void write(const BoxValue& value);

    const QByteArray& bytes() const { return bytes_; }

private:
    const BoxAdapters& adapters_;
    QByteArray bytes_;
};
