#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <stdexcept>

class SemanticVersion {
public:
    int major = 0;
    int minor = 0;
    int patch = 0;

    // Throws std::invalid_argument with "Invalid version string: \"...\"" or
    // "Invalid version segment in: \"...\"".
    static SemanticVersion parse(const QString& text);
    static std::optional<SemanticVersion> tryParse(const QString& text);

    int compareTo(const SemanticVersion& other) const;
    bool operator<(const SemanticVersion& other) const { return compareTo(other) < 0; }
    bool operator==(const SemanticVersion&) const = default;

    QString toString() const;
    std::size_t hash() const;
};
