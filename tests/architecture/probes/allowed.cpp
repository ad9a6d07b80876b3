// Compiled with the view of the manifest floor: its own headers and the core beneath it.
#include "core/glog.h"
#include "manifest/xmanifest.h"

int FloorProbeAllowed() { return XManifest::Instance().GetPacks().size() > 0 ? 1 : 0; }
