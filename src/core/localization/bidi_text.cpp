#include "core/localization/bidi_text.h"

namespace BidiText {

namespace {
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kPopIsolate = 0x2069;
}  // namespace

QString isolated(const QString& text) { return QChar(kFirstStrongIsolate) + text + QChar(kPopIsolate); }

QString leftToRight(const QString& text) { return QChar(kLeftToRightIsolate) + text + QChar(kPopIsolate); }

}  // namespace BidiText
