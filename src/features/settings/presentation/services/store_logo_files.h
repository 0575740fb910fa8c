#pragma once

#include <QString>

#include <stdexcept>

namespace settings {

// A logo file that cannot be taken; key is the translation key of what the user reads.
class StoreLogoError : public std::runtime_error {
public:
    StoreLogoError(const char* key, const std::string& detail) : std::runtime_error(detail), key_(key) {}
    const char* key() const { return key_; }

private:
    const char* key_;
};

// The store logo's files in the application's images folder. Blocking: call off the UI thread.
namespace StoreLogoFiles {

// Checks that the file is a PNG, JPEG or WebP picture this program can read, then copies it
// into the folder under a name never used before; answers the copy's path. Throws
// StoreLogoError.
QString copyIntoFolder(const QString& sourcePath, const QString& folder);

// Removes a replaced logo's copy; a file outside the folder (the user's own) is never touched.
void removeReplaced(const QString& path, const QString& folder);

}  // namespace StoreLogoFiles

}  // namespace settings
