/*
 * Registers one AssetType per C++ type and finds it by name or type index. Entries are never
 * removed, so the references and pointers handed out stay valid after the lock is released.
 */
#include <map>
#include <mutex>

#include "engine/asset.h"

namespace engine {

namespace {
struct TypeTable {
    std::mutex mutex;
    // A multimap, so two classes sharing a name both keep their entry. Each AssetType has its own
    // allocation and so a fixed address, which its equality operator compares.
    std::multimap<std::string, std::unique_ptr<AssetType>, std::less<>> types;
    std::map<std::type_index, const AssetType*> byType;
};
TypeTable& Table() {
    static TypeTable table;
    return table;
}
}  // namespace

const AssetType& AssetType::Register(const char* name, std::type_index type, Predicate accepts) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.types.emplace(name, std::unique_ptr<AssetType>(new AssetType(name, accepts)));
    table.byType.emplace(type, it->second.get());
    return *it->second;
}

const AssetType* AssetType::Find(std::type_index type) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.byType.find(type);
    return it == table.byType.end() ? nullptr : it->second;
}

const AssetType* AssetType::Find(std::string_view name) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.types.find(name);
    return it == table.types.end() ? nullptr : it->second.get();
}

}  // namespace engine
