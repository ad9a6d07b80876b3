#include "scripting/xlua_helper.h"

#include "boot/boot_screen.h"
#include "boot/game.h"

void XLuaHelper::RegistOnAndroidBackKey(std::function<void()> callback) {
    if (callback) Game::onAndroidBackKey.Add(std::move(callback));
}

void XLuaHelper::ShowBootScreen() {
    if (Game* host = Game::Current()) host->ShowBootScreen();
}

void XLuaHelper::CloseBootScreen() {
    if (Game* host = Game::Current()) host->CloseBootScreen();
}

void XLuaHelper::UpdateBootingProgress(float percent, const std::string& info) {
    if (BootScreen* screen = Game::booting.get()) screen->OnProgress(percent, info);
}
