#include "core/storage/box_reader.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <stdexcept>

QByteArrayView BoxReader::take(qsizetype count) {
    if (count < 0 || count > remaining()) throw std::runtime_error("Box data ends too early.");
    const QByteArrayView part = bytes_.sliced(position_, count);
    position_ += count;
    return part;
}

quint8 BoxReader::readByte() { return static_cast<quint8>(take(1)[0]); }

quint32 BoxReader::readUint32() { return qFromLittleEndian<quint32>(take(4).data()); }

double BoxReader::readDouble() { return std::bit_cast<double>(qFromLittleEndian<quint64>(take(8).data())); }

bool BoxReader::readBool() { return readByte() != 0; }

QString BoxReader::readString() {
    const quint32 length = readUint32();
    return QString::fromUtf8(take(static_cast<qsizetype>(length)));
}

BoxKey BoxReader::readKey() {
    switch (readByte()) {
    case 0: return readUint32();
    case 1: {
        const quint8 length = readByte();
        return QString::fromLatin1(take(length));
    }
    default: throw std::runtime_error("Unknown box key kind.");
    }
}

BoxValue BoxReader::read() {
    const quint8 type = readByte();
    switch (type) {
    case BoxValueType::kNull: return std::monostate{};
    case BoxValueType::kInt: {
        const double number = readDouble();
        if (!std::isfinite(number) || std::fabs(number) > 9007199254740992.0)
            throw std::runtime_error("Box integer out of range.");
        return static_cast<qint64>(number);
    }
    case BoxValueType::kDouble: return readDouble();
    case BoxValueType::kBool: return readBool();
    case BoxValueType::kString: return readString();
    case BoxValueType::kDateTimeWithZone: {
        const double millis = readDouble();
        const bool utc = readBool();
        if (!std::isfinite(millis) || std::fabs(millis) > 8.64e15) throw std::runtime_error("Box date out of range.");
        const auto ms = static_cast<qint64>(millis);
        return utc ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    }
    default: break;
    }
    if (type >= BoxValueType::kFirstRecord) {
        const int typeId = type - BoxValueType::kFirstRecord;
        const auto adapter = adapters_.find(typeId);
        if (adapter != adapters_.end()) return BoxRecord{typeId, adapter->second->read(*this)};
    }
    throw std::runtime_error("Unknown box value type " + std::to_string(type) + ".");
}
