#pragma once

#include <QString>

#include <exception>

// What the account set-up page says about an error of the organisation bootstrap: a
// translation key, translated where it is shown.
class OrganizationErrorMapper {
public:
    // A refused REST request by its database code; any backend error else by its kind;
    // anything else the generic message.
    static QString map(const std::exception& error);
};
