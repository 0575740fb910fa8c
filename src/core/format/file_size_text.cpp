#include "core/format/file_size_text.h"

#include "core/localization/localization.h"

#include <algorithm>
#include <cmath>

QString fileSizeText(qint64 bytes) {
    constexpr double kKb = 1024.0;
    constexpr double kMb = kKb * 1024.0;
    constexpr double kGb = kMb * 1024.0;
    const double size = static_cast<double>(std::max<qint64>(bytes, 0));
    // Rounded first, so 1023.9 KB reads "1.0 MB" rather than "1024 KB".
    const double kilobytes = std::ceil(size / kKb);
    if (kilobytes < kKb) return trKey("common.fileSize.kb", {{"size", QString::number(kilobytes, 'f', 0)}});
    const double megabytes = std::round(size / kMb * 10.0) / 10.0;
    if (megabytes < kKb) return trKey("common.fileSize.mb", {{"size", QString::number(megabytes, 'f', 1)}});
    return trKey("common.fileSize.gb", {{"size", QString::number(size / kGb, 'f', 2)}});
}
