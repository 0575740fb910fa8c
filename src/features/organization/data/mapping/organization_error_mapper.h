#pragma once

#include <QString>

#include <exception>

// The sentence a user sees for an error of the organisation bootstrap.
class OrganizationErrorMapper {
public:
    // REST errors by their database code; any other error by words of its text.
    static QString map(const std::exception& error);
};
