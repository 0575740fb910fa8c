#pragma once

#include <QDateTime>
#include <QString>

// One local profile.
struct User {
    QString name;       // as typed, trimmed
    QString imagePath;  // the profile's own copy of its picture in the Profiles folder
    QDateTime createdAt;

    QString toString() const;
    bool operator==(const User&) const = default;
};
