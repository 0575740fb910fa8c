#pragma once

#include "features/organization/data/models/store_model.h"
#include "features/organization/data/models/user_record_model.h"

// The account's two backend rows once the bootstrap is done.
struct OrganizationBundle {
    UserRecordModel user;
    StoreModel store;
    // This run inserted the user row or the store row.
    bool createdNow = false;
};
