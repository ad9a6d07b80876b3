/*
 * Names types readably for objects and messages, and ends the manager's life: destroying it raises
 * the event, then empties map, while mapDontDestroy keeps its entries.
 */
#include "core/singleton_mng.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "util/log.h"

std::string SingletonMng::Demangle(const char* mangled) {
    int status = 0;
    // The demangler allocates with malloc, so std::free must release the name.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

void SingletonMng::ReportDuplicate(const std::string& typeName) {
    util::LogError("[SingletonMng] PushMono: {0} is already registered", typeName);
}

void SingletonMng::Destroy() {
    SingletonMng* mng = GetMono<SingletonMng>();
    engine::Destroy(mng->gameObject());
}

void SingletonMng::SingletonInit() { engine::DontDestroyOnLoad(gameObject()); }

void SingletonMng::OnDestroy() {
    OnSingletonMngDestroy().Invoke();
    Registry().map.clear();
}
