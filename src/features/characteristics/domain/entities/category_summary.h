#pragma once

#include <QString>

// A category as a library row lists it.
struct CategorySummary {
    qint64 id = 0;
    QString name;

    bool operator==(const CategorySummary&) const = default;
};
