/*
 * Stores the release record as one JSON object and reads it back. Load answers with the default,
 * confirmed record when the file is absent or damaged, so callers need no error path. Nothing is
 * cached: a caller loads the record, changes it and saves it whole, and two overlapping changes
 * would lose one.
 */
#include "update/release_record.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/json_document.h"
#include "update/install_journal.h"
#include "util/atomic_file.h"
#include "util/log.h"

std::string ReleaseRecord::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("version");
    w.Int(version);
    w.Key("confirmed");
    w.Bool(confirmed);
    w.Key("previous");
    w.Int(previous);
    w.Key("failedBoots");
    w.Int(failedBoots);
    w.Key("badVersion");
    w.Int(badVersion);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// An absent field keeps its default, while a field of the wrong type rejects the whole record: {}
// reads as confirmed version 0, but "failedBoots": "1" gives nullopt.
std::optional<ReleaseRecord> ReleaseRecord::FromJson(const std::string& text) {
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, text) || !doc.IsObject()) return std::nullopt;
    ReleaseRecord record;
    // Each key is paired with a pointer to its member, so a new integer field needs an entry here
    // and one in ToJson.
    for (auto [key, field] : {std::pair{"version", &record.version}, std::pair{"previous", &record.previous},
                              std::pair{"failedBoots", &record.failedBoots},
                              std::pair{"badVersion", &record.badVersion}}) {
        auto found = doc.FindMember(key);
        if (found == doc.MemberEnd()) continue;
        if (!found->value.IsInt()) return std::nullopt;
        *field = found->value.GetInt();
    }
    if (auto found = doc.FindMember("confirmed"); found != doc.MemberEnd()) {
        if (!found->value.IsBool()) return std::nullopt;
        record.confirmed = found->value.GetBool();
    }
    return record;
}

ReleaseRecord ReleaseRecord::Load() {
    const std::string path = InstallJournal::ReleaseRecordPath();
    std::error_code ec;
    // Tested first so that an absent file, a normal state, logs no error.
    if (!std::filesystem::exists(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (auto record = FromJson(text)) return *record;
    util::LogError("[Updater] damaged release record {0}; the release counts as confirmed", path);
    return {};
}

bool ReleaseRecord::Save() const {
    const util::Status written = AtomicFile::Write(InstallJournal::ReleaseRecordPath(), ToJson());
    if (written) return true;
    util::LogError("[Updater] release record {0}: {1}", InstallJournal::ReleaseRecordPath(), written.error());
    return false;
}
