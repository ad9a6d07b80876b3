/*
 * Joins names into relative paths; Staged prefixes Installed, so the two differ only by the
 * staging folder: pack "ui" installs as bundle/ui and waits below that folder as bundle/ui.
 */
#include "update/resource_paths.h"

#include "engine/application.h"
#include "update/install_journal.h"

namespace resource_paths {

std::filesystem::path DataFolder() { return std::filesystem::path(engine::Application::PersistentDataPath()); }

std::string Installed(const XManifest::Entry& entry) {
    return entry.Type() == XManifest::EntryType::Pack ? "bundle/" + entry.name : entry.name;
}

std::string Staged(const XManifest::Entry& entry) {
    return std::string(InstallJournal::kStagingFolder) + "/" + Installed(entry);
}

}  // namespace resource_paths
