#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The download link of a published version. It comes from the backend, so only an https
// link is ever handed to the system: a file: or custom-scheme link would start a local
// program. Any other link is treated as no link at all.
namespace UpdateDownloadLink {

// The link when it can be offered: not empty, parses, and uses https.
std::optional<QUrl> usable(const std::optional<QString>& url);

// Opens the link with the system's default handler (the browser); answers whether the
// system took it.
bool open(const QUrl& url);

// Replaces how links are opened (tests watch it here); an empty opener restores the
// system's. Answers the previous one.
using Opener = std::function<bool(const QUrl&)>;
Opener setOpener(Opener opener);

}  // namespace UpdateDownloadLink
