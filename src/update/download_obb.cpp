/*
 * Drives a boot panel that mirrors a download run by the platform's native side. Start looks up
 * the panel's widgets once and keeps them as weak references, puts the panel in its initial look
 * and then asks for the download. From there control comes in through OnMessage, which hands each
 * text message to a handler that updates the labels, the bar or the pause code in state. That code
 * decides the button's text, what a press requests and whether the consent dialog is open. The
 * consent question and the closing notice share one dialog slot, filled through TakeDialog.
 */
#include "update/download_obb.h"

#include <charconv>

#include <rapidjson/document.h>

#include "core/prefs_helper.h"
#include "engine/component_registry.h"
#include "engine/json_check.h"
#include "engine/transform.h"
#include "platform/phone_helper.h"
#include "util/format.h"
#include "util/log.h"

namespace {

engine::GameObject* Child(const engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(path);
    return t ? t->gameObject() : nullptr;
}

// Takes the plain Text component first and TextMeshPro otherwise, so callers can write to either
// kind through the shared base. Null in gives null out, as in the other small helpers here, which
// lets Start run on a panel that lacks some of its children.
engine::ui::TextLabel* Label(const engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* text = go->GetComponent<engine::ui::Text>()) return text;
    return go->GetComponent<engine::ui::TextMeshProUGUI>();
}

void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

void SetText(engine::ui::TextLabel* label, const std::string& text) {
    if (label) label->text = text;
}

// Leaves out untouched when the key is missing or not a number, so the caller's default stands. A
// number not stored as a 64-bit integer goes through double and loses its fraction: 12.7 becomes
// 12.
bool ReadInt64(const rapidjson::Value& object, const char* key, int64_t& out) {
    engine::json::FieldAudit::Note(object, key, engine::json::FieldKind::Any);
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return false;
    out = it->value.IsInt64() ? it->value.GetInt64() : static_cast<int64_t>(it->value.GetDouble());
    return true;
}

}  // namespace

namespace update {
void RegisterDownloadObb() { engine::ComponentRegistry::Register<DownloadObb>("DownloadObb"); }
}  // namespace update

std::optional<DownloadObb::DownloadProgressInfo> DownloadObb::DownloadProgressInfo::Parse(const std::string& json) {
    rapidjson::Document doc;
    // The report is a flat object; deeper nesting is not a progress report.
    doc.Parse<rapidjson::kParseStopWhenDoneFlag>(json.c_str(), json.size());
    DownloadProgressInfo info;
    // Both totals are required, since no fraction can be formed without them. Remaining time and
    // speed are optional and stay 0 when absent.
    if (doc.HasParseError() || !doc.IsObject() || !ReadInt64(doc, "mOverallTotal", info.mOverallTotal) ||
        !ReadInt64(doc, "mOverallProgress", info.mOverallProgress)) {
        util::LogError("[DownloadObb] not a progress report: {0}", json.substr(0, 200));
        return std::nullopt;
    }
    ReadInt64(doc, "mTimeRemaining", info.mTimeRemaining);
    if (auto it = doc.FindMember("mCurrentSpeed"); it != doc.MemberEnd() && it->value.IsNumber())
        info.mCurrentSpeed = it->value.GetDouble();
    return info;
}

void DownloadObb::Start() {
    booting_ = engine::GameObject::Find("UI/Canvas/booting");
    engine::GameObject* root = booting_.get();
    SetActive(root, true);
    if (engine::GameObject* bar = Child(root, "progress/bar"))
        if (auto* rect = bar->GetComponent<engine::ui::RectTransform>()) {
            progress_ = rect;
            // The bar's width at this moment is what 100% means later, so it has to be read before
            // ShowProgress(0) below shrinks the bar.
            progressSize_ = rect->size();
        }
    SetActive(Child(root, "logo"), true);
    SetActive(Child(root, "logo2"), false);
    SetActive(Child(root, "logo3"), false);
    version_ = Label(Child(root, "version"));
    title_ = Label(Child(root, "progress/title"));
    value_ = Label(Child(root, "progress/value"));
    info_ = Label(Child(root, "progress/info"));
    if (engine::GameObject* btn = Child(root, "btn")) {
        btn->SetActive(true);
        btn_ = btn->GetComponent<engine::ui::Button>();
        btn_txt_ = Label(Child(btn, "Text"));
        SetText(btn_txt_.get(), "Pause");
        if (auto* button = btn_.get()) {
            // The listener holds a reference it can test instead of a bare this, so a press after
            // the component is gone does nothing.
            engine::Ref<DownloadObb> self(this);
            button->onClick.AddListener([self] {
                if (auto* obb = self.get()) obb->OnButton();
            });
        }
    }
    SetText(title_.get(), "");
    SetText(info_.get(), "");
    ShowProgress(0);

    const std::string special = PrefsHelper::GetString("BootSpecial", "");
    if (!special.empty() && Child(root, special)) {
        SetActive(Child(root, "halloween"), true);
        SetActive(Child(root, "BG"), false);
        SetActive(Child(root, "logo"), false);
    }
    // Comes last so that the labels and the bar are already in place when the first report
    // arrives.
    PhoneHelper::StartDownloadObb();
}

// The strings must match the names the native side sends. Anything else falls through to the base
// class, whose answer is returned.
bool DownloadObb::OnMessage(const std::string& method, const std::string& arg) {
    if (method == "setObbDownloadState") setObbDownloadState(arg);
    else if (method == "setObbDownloadPausedByWifi") setObbDownloadPausedByWifi(arg);
    else if (method == "onObbDownloadProgress") onObbDownloadProgress(arg);
    else if (method == "onObbDownloadFinish") onObbDownloadFinish(arg);
    else return Component::OnMessage(method, arg);
    return true;
}

// Takes a fraction, not a percentage: 0.25 shows "25.0%" and makes a bar that started 400 wide 100
// wide.
void DownloadObb::ShowProgress(float p) {
    SetText(value_.get(), Format("{0:0.0}%", p * 100.0f));
    if (auto* bar = progress_.get())
        bar->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, progressSize_.x * p);
}

// The returned pointer is owned by _window, so use it at once and don't store it. A closed dialog
// is replaced, never shown again.
DownloadObb::Dialog* DownloadObb::TakeDialog() {
    if (!_window || !_window->IsOpen()) _window = showBreakingWindow ? showBreakingWindow() : nullptr;
    return _window.get();
}

void DownloadObb::setObbDownloadState(const std::string& text) {
    util::LogInfo("setObbDownloadState: " + text);
    SetText(title_.get(), text);
}

void DownloadObb::setObbDownloadPausedByWifi(const std::string& code) {
    util::LogInfo("setObbDownloadPausedByWifi:" + code);
    int32_t parsed = 0;
    const char* end = code.data() + code.size();
    // The whole text has to be a number. Empty text, "1x" or a value too large for 32 bits sets
    // state to 0 and leaves the button text and any open dialog as they were.
    if (auto [ptr, ec] = std::from_chars(code.data(), end, parsed); ec != std::errc() || ptr != end) {
        state = 0;
        return;
    }
    state = parsed;
    SetText(btn_txt_.get(), state == kRunning ? "Pause" : "Resume");
    if (state == kNeedsCellularConsent) {
        Dialog* dialog = TakeDialog();
        if (!dialog) return;
        dialog->ShowTwoButtons(
            "download", "Whether to download in non-wifi environment?", "confirm", "cancel",
            [self = engine::Ref<DownloadObb>(this)] {
                // The request goes out even if the component has gone in the meantime; only
                // closing the dialog needs it.
                PhoneHelper::ResumeDownloadObbOnCell();
                if (auto* obb = self.get(); obb && obb->_window) obb->_window->Close();
            },
            [self = engine::Ref<DownloadObb>(this)] {
                if (auto* obb = self.get(); obb && obb->_window) obb->_window->Close();
            });
    } else if (_window && _window->IsOpen()) {
        // Any other valid code means the consent question no longer applies, so an open dialog is
        // withdrawn.
        _window->Close();
    }
}

// Only code 1 is sent as consent to use mobile data. Every other code, running included, sends the
// same continue request.
void DownloadObb::OnButton() {
    if (state == kNeedsCellularConsent) PhoneHelper::ResumeDownloadObbOnCell();
    else PhoneHelper::ContinueDownloadObb();
}

void DownloadObb::onObbDownloadProgress(const std::string& json) {
    util::LogInfo("onObbDownloadProgress: " + json);
    auto info = DownloadProgressInfo::Parse(json);
    if (!info) return;
    // A total of zero or less shows 0% instead of dividing by it. The division is done in double
    // because large byte counts would lose precision as float.
    const float p = info->mOverallTotal > 0
                        ? static_cast<float>(static_cast<double>(info->mOverallProgress) / info->mOverallTotal)
                        : 0.0f;
    ShowProgress(p);
    const double speed = info->mCurrentSpeed;
    std::string text;
    // The speed arrives in kilobytes per second, so each unit step divides by 1024: 2560 reads
    // "2.5MB/S".
    if (speed < 1024) text = Format("downloading {0:0.0}{1}", speed, "KB/S");
    else if (speed < 1048576) text = Format("downloading {0:0.0}{1}", speed / 1024, "MB/S");
    else text = Format("downloading {0:0.0}{1}", speed / 1048576, "GB/S");
    SetText(info_.get(), text);
}

void DownloadObb::onObbDownloadFinish(const std::string&) {
    util::LogInfo("onObbDownloadFinish!");
    if (auto* button = btn_.get()) button->gameObject()->SetActive(false);
    Dialog* dialog = TakeDialog();
    if (!dialog) return;
    dialog->ShowOneButton(
        "download", "download finish, please restart application!", "confirm",
        [self = engine::Ref<DownloadObb>(this)] {
            if (auto* obb = self.get()) {
                if (obb->_window) obb->_window->Close();
                // Set only on confirmation, just before the quit request, so isDownloadFinish()
                // stays false while the notice is still waiting.
                obb->isDownloadFinish_ = true;
            }
            PhoneHelper::ForceQuit();
        },
        true);
}
