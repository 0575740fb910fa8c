#pragma once

#include "core/storage/box_type_adapter.h"

// Stored form of User: field count 3, then field 0 name, 1 picture path (texts) and
// 2 creation time (date and time with zone flag). Fields are read back by number, in
// any order; a field this program does not know is skipped.
class UserAdapter : public BoxTypeAdapter {
public:
    static constexpr int kTypeId = 0;

    int typeId() const override { return kTypeId; }
    std::any read(BoxReader& reader) const override;
    void write(BoxWriter& writer, const std::any& value) const override;
};
