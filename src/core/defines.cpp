/*
 * Assigns the header's initial values again; four are repeated here as literals, so change them in
 * both places.
 */
#include "core/defines.h"

void Defines::Reset() {
    ProjectCodeName = "qlmyx";
    AppID = kDefaultAppID;
    AppKey = kDefaultAppKey;
    BundleExtraInfoName = "BundleExtraInfo";
    BundleExtraCacheInfoPath = "Assets/Linked/Script/Editor/Bundle/BundleExtraInfo.txt";
    BundleExtraPackageInfoPath = "Assets/Linked/Script/Editor/Bundle/BundleExtraPackageInfo.txt";
}
