#pragma once

#include "core/storage/box_type_adapter.h"
#include "core/storage/box_value.h"

#include <QByteArrayView>

// Decoder matching BoxWriter. Every read throws std::runtime_error when it would run past
// the end or meets a type it does not know.
class BoxReader {
public:
    BoxReader(QByteArrayView bytes, const BoxAdapters& adapters) : bytes_(bytes), adapters_(adapters) {}

    quint8 readByte();
    quint32 readUint32();
    double readDouble();
    bool readBool();
    QString readString();
    BoxKey readKey();
    BoxValue read();

    qsizetype position() const { return position_; }
    qsizetype remaining() const { return bytes_.size() - position_; }

private:
    QByteArrayView take(qsizetype count);

    QByteArrayView bytes_;
    const BoxAdapters& adapters_;
    qsizetype position_ = 0;
};
