#pragma once

#include <any>
#include <map>
#include <memory>

class BoxReader;
class BoxWriter;

// Reads and writes the fields of one application type. The type byte in front of a
// record is the adapter's typeId + 32 (ids below 32 belong to the built-in types).
class BoxTypeAdapter {
public:
    virtual ~BoxTypeAdapter() = default;
    virtual int typeId() const = 0;
    // Throws when the bytes do not make a value of this type.
    virtual std::any read(BoxReader& reader) const = 0;
    virtual void write(BoxWriter& writer, const std::any& value) const = 0;
};

using BoxAdapters = std::map<int, std::shared_ptr<const BoxTypeAdapter>>;
