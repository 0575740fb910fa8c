#include "features/update/presentation/widgets/update_download_link.h"

#include <QDesktopServices>

namespace UpdateDownloadLink {

namespace {
Opener& opener() {
    static Opener current;
    return current;
}
}  // namespace

std::optional<QUrl> usable(const std::optional<QString>& url) {
    if (!url) return std::nullopt;
    const QString text = url->trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        parsed.host().isEmpty())
        return std::nullopt;
    return parsed;
}

bool open(const QUrl& url) {
    if (const Opener& custom = opener()) return custom(url);
    return QDesktopServices::openUrl(url);
}

Opener setOpener(Opener next) {
    Opener previous = std::move(opener());
    opener() = std::move(next);
    return previous;
}

}  // namespace UpdateDownloadLink
