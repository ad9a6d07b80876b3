#pragma once
// Forwards the frame tick and the application's focus, pause and quit.
#include "scripting/lua_bridge_base.h"

class LuaBridgeApplication : public LuaBridgeBase {
public:
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override { CallLuaBindFunc(BehaviourFunc::FocusChanged, hasFocus); }
    void OnApplicationPause(bool paused) override { CallLuaBindFunc(BehaviourFunc::PauseChanged, paused); }
    void OnApplicationQuit() override { CallLuaBindFunc(BehaviourFunc::Quit); }
};
