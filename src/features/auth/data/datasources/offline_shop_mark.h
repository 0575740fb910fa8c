#pragma once

#include <QString>

namespace auth {

// Whether this till's shop has been opened without an account. Set whenever the shop opens
// that way and never cleared, so that the sign-in screen of every later start still offers
// the way into it, whatever the hosted service answers. A file in the data folder: the mark
// belongs to the shop's data, not to the computer's user.
class OfflineShopMark {
public:
    explicit OfflineShopMark(QString dataFolder);

    bool isSet() const;
    // Answers whether the mark is on disk; a failure is logged.
    bool set() const;

    QString filePath() const { return path_; }

private:
    QString path_;
};

}  // namespace auth
