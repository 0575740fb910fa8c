#include "core/storage/user_adapter.h"

#include "core/storage/box_reader.h"
#include "core/storage/box_writer.h"
#include "core/storage/user.h"

#include <stdexcept>

namespace {

QString textField(const BoxValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    throw std::runtime_error("A profile field holds a value that is not a text.");
}

QDateTime timeField(const BoxValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (const auto* time = std::get_if<QDateTime>(&value)) return *time;
    throw std::runtime_error("A profile's creation time is not a date.");
}

}  // namespace

std::any UserAdapter::read(BoxReader& reader) const {
    User user;
    const int fieldCount = reader.readByte();
    for (int i = 0; i < fieldCount; ++i) {
        const quint8 field = reader.readByte();
        const BoxValue value = reader.read();
        switch (field) {
        case 0: user.name = textField(value); break;
        case 1: user.imagePath = textField(value); break;
        case 2: user.createdAt = timeField(value); break;
        default: break;
        }
    }
    return user;
}

void UserAdapter::write(BoxWriter& writer, const std::any& value) const {
    const User& user = std::any_cast<const User&>(value);
    writer.writeByte(3);
    writer.writeByte(0);
    writer.write(user.name);
    writer.writeByte(1);
    writer.write(user.imagePath);
    writer.writeByte(2);
    // Profiles record local time (zone byte 0).
    if (user.createdAt.isValid()) {
        writer.write(user.createdAt.toLocalTime());
    } else {
        writer.write(std::monostate{});
    }
}
