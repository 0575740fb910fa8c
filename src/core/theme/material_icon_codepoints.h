#pragma once

#include <cstddef>

namespace MaterialIconCodepoints {
struct Entry {
    const char* name;
    char32_t codepoint;
};
extern const Entry kEntries[];
extern const std::size_t kCount;
}  // namespace MaterialIconCodepoints
