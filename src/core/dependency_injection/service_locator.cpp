#include "core/dependency_injection/service_locator.h"

std::shared_ptr<void> ServiceLocator::resolve(std::type_index key, const char* name) {
    auto it = entries_.find(key);
    if (it == entries_.end()) throw std::logic_error(std::string("ServiceLocator: not registered: ") + name);
    Entry& entry = it->second;
    if (entry.instance) return entry.instance;
    auto created = entry.create();  // may re-enter the registry for its own dependencies
    if (entry.singleton) {
        // Re-look-up: the creation routine may have grown the map.
        entries_.at(key).instance = created;
    }
    return created;
}

ServiceLocator& serviceLocator() {
    static ServiceLocator locator;
    return locator;
}
