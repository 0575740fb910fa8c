#include "core/utils/link_masking.h"

#include <QUrl>
#include <QUrlQuery>

QString maskLink(const QString& link) {
    QUrl url(link);
    if (!url.isValid() || url.scheme().isEmpty()) return link;
    auto maskPairs = [](const QString& text) {
        QUrlQuery query(text);
        auto items = query.queryItems(QUrl::FullyEncoded);
        for (auto& item : items) item.second = QStringLiteral("***");
        QUrlQuery masked;
        masked.setQueryItems(items);
        return masked.toString(QUrl::FullyEncoded);
    };
    if (url.hasQuery()) url.setQuery(maskPairs(url.query(QUrl::FullyEncoded)), QUrl::StrictMode);
    if (url.hasFragment()) url.setFragment(maskPairs(url.fragment(QUrl::FullyEncoded)), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}
