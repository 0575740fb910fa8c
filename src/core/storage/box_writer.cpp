#include "core/storage/box_writer.h"

#include <QtEndian>

#include <bit>
#include <stdexcept>

void BoxWriter::writeByte(quint8 value) { bytes_.append(static_cast<char>(value)); }

void BoxWriter::writeUint32(quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes_.append(raw, 4);
}

void BoxWriter::writeDouble(double value) {
    char raw[8];
    qToLittleEndian(std::bit_cast<quint64>(value), raw);
    bytes_.append(raw, 8);
}

void BoxWriter::writeBool(bool value) { writeByte(value ? 1 : 0); }

void BoxWriter::writeString(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    writeUint32(static_cast<quint32>(utf8.size()));
    bytes_.append(utf8);
}

void BoxWriter::writeKey(const BoxKey& key) {
    if (const auto* number = std::get_if<quint32>(&key)) {
        writeByte(0);
        writeUint32(*number);
        return;
    }
    const QString& text = std::get<QString>(key);
    if (text.size() > 255) throw std::invalid_argument("Box keys are at most 255 characters long.");
    for (QChar c : text) {
        if (c.unicode() > 0x7f) throw std::invalid_argument("Box keys must be ASCII text.");
    }
    writeByte(1);
    writeByte(static_cast<quint8>(text.size()));
    bytes_.append(text.toLatin1());
}

void BoxWriter::write(const BoxValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        writeByte(BoxValueType::kNull);
    } else if (const auto* number = std::get_if<qint64>(&value)) {
        writeByte(BoxValueType::kInt);
        writeDouble(static_cast<double>(*number));
    } else if (const auto* real = std::get_if<double>(&value)) {
        writeByte(BoxValueType::kDouble);
        writeDouble(*real);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        writeByte(BoxValueType::kBool);
        writeBool(*flag);
    } else if (const auto* text = std::get_if<QString>(&value)) {
        if (text->isNull()) {
            writeByte(BoxValueType::kNull);
            return;
        }
        writeByte(BoxValueType::kString);
        writeString(*text);
    } else if (const auto* time = std::get_if<QDateTime>(&value)) {
        writeByte(BoxValueType::kDateTimeWithZone);
        writeDouble(static_cast<double>(time->toMSecsSinceEpoch()));
        writeBool(time->timeSpec() == Qt::UTC);
    } else {
        const BoxRecord& record = std::get<BoxRecord>(value);
        const auto adapter = adapters_.find(record.typeId);
        if (adapter == adapters_.end())
            throw std::logic_error("No box adapter is registered for type " + std::to_string(record.typeId) + ".");
        writeByte(static_cast<quint8>(BoxValueType::kFirstRecord + record.typeId));
        adapter->second->write(*this, record.value);
    }
}
