#include "core/defines.h"

#include "engine/services.h"

namespace {

// The writable fields. The process root holds them: what scripts or the
// deployment's settings wrote stays for the next run after a restart.
struct DefinesState {
    std::string ProjectCodeName = "qlmyx";
    std::string AppID = Defines::kDefaultAppID;
    std::string AppKey = Defines::kDefaultAppKey;
    std::string BundleExtraInfoName = "BundleExtraInfo";
    std::string BundleExtraCacheInfoPath = "Assets/Linked/Script/Editor/Bundle/BundleExtraInfo.txt";
    std::string BundleExtraPackageInfoPath = "Assets/Linked/Script/Editor/Bundle/BundleExtraPackageInfo.txt";
};

DefinesState& State() { return engine::Services::Current().Get<DefinesState>(); }

}  // namespace

std::string& Defines::ProjectCodeName() { return State().ProjectCodeName; }
std::string& Defines::AppID() { return State().AppID; }
std::string& Defines::AppKey() { return State().AppKey; }
std::string& Defines::BundleExtraInfoName() { return State().BundleExtraInfoName; }
std::string& Defines::BundleExtraCacheInfoPath() { return State().BundleExtraCacheInfoPath; }
std::string& Defines::BundleExtraPackageInfoPath() { return State().BundleExtraPackageInfoPath; }
