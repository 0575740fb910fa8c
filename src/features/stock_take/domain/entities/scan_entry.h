#pragma once

#include <QString>

#include <optional>

namespace stock_take {

// What a scan or a typed code in the count's field asks: "code" adds one, "N*code" adds N.
struct ScanEntry {
    double quantity = 1;
    QString code;

    // Nothing for an empty code, or a count before "*" that is not a positive whole number.
    static std::optional<ScanEntry> parse(const QString& text);
};

}  // namespace stock_take
