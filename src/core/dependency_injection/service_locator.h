#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

// The process-wide registry of services, keyed by type.
// Everything is handed out as std::shared_ptr: for instances and lazy singletons the
// registry keeps a reference for the whole process; a factory's product belongs to
// whoever resolved it.
class ServiceLocator {
public:
    template <typename T>
    void registerInstance(std::shared_ptr<T> instance) {
        Entry entry;
        entry.instance = std::move(instance);
        add<T>(std::move(entry));
    }

    template <typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> create) {
        Entry entry;
        entry.create = [create = std::move(create)] { return std::shared_ptr<void>(create()); };
        entry.singleton = true;
        add<T>(std::move(entry));
    }

    template <typename T>
    void registerFactory(std::function<std::shared_ptr<T>()> create) {
        Entry entry;
        entry.create = [create = std::move(create)] { return std::shared_ptr<void>(create()); };
        add<T>(std::move(entry));
    }

    template <typename T>
    bool isRegistered() const {
        return entries_.contains(std::type_index(typeid(T)));
    }

    // Throws std::logic_error for a type that was never registered.
    template <typename T>
    std::shared_ptr<T> get() {
        return std::static_pointer_cast<T>(resolve(std::type_index(typeid(T)), typeid(T).name()));
    }

    // Only tests empty the registry; the application never does.
    void reset() { entries_.clear(); }

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> create;
        bool singleton = false;
    };

    template <typename T>
    void add(Entry entry) {
        const auto key = std::type_index(typeid(T));
        if (entries_.contains(key))
            throw std::logic_error(std::string("ServiceLocator: already registered: ") + typeid(T).name());
        entries_.emplace(key, std::move(entry));
    }

    std::shared_ptr<void> resolve(std::type_index key, const char* name);

    std::unordered_map<std::type_index, Entry> entries_;
};

ServiceLocator& serviceLocator();
