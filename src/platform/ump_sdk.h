#pragma once
// The consent dialog's receiver: a singleton component whose scene object is
// named "UMPSDK", so the native side can report consent events to it as a
// "Callback" message with a JSON object text {"cmd": ...}.
#include <functional>
#include <string>

#include "core/singleton_mng.h"
#include "engine/component.h"

class UMPSDK final : public engine::Component, public ISingleton {
public:
    static constexpr const char* receiver = "UMPSDK";
    static constexpr const char* kCallbackMethod = "Callback";

    // Kept after use: a later consent event calls them again. Scripts see them
    // as UMPSDK.onSuccess and UMPSDK.onFail; they live in PlatformServices' state.
    static std::function<void()>& onSuccess();
    static std::function<void()>& onFail();

    void Awake() override;
    void SingletonInit() override {}
    bool OnMessage(const std::string& method, const std::string& arg) override;

    // Registers this object as the native side's consent receiver.
    void Init();
    void Show(std::function<void()> suc, std::function<void()> err);
    void Reset();
    // `rst` is a JSON object; its "cmd" picks the callback.
    void Callback(const std::string& rst);
};
