#include "core/sync/event_id.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <array>
#include <cstdint>
#include <mutex>

namespace till_sync {

std::string newEventId() {
    static std::mutex guard;
    static std::int64_t lastMs = 0;
    static std::uint16_t counter = 0;
    std::array<std::uint8_t, 16> bytes{};
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    std::int64_t ms = QDateTime::currentMSecsSinceEpoch();
    std::uint16_t sequence = 0;
    {
        const std::lock_guard lock(guard);
        // A clock that stands still or steps back keeps the last time and counts on in the
        // 12 bits after it, so ids made here stay in the order they were made.
        if (ms <= lastMs) {
            ms = lastMs;
            if (++counter > 0x0FFF) {
                ++ms;
                counter = 0;
            }
        } else {
            counter = static_cast<std::uint16_t>(bytes[6] & 0x07) << 8 | bytes[7];
        }
        lastMs = ms;
        sequence = counter;
    }
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<std::uint8_t>(ms >> (8 * (5 - i)));
    bytes[6] = static_cast<std::uint8_t>(0x70 | (sequence >> 8));
    bytes[7] = static_cast<std::uint8_t>(sequence & 0xFF);
    bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
    return uuidText(bytes);
}

std::string uuidText(const std::array<std::uint8_t, 16>& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace till_sync
