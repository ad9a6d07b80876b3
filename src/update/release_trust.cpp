/*
 * Decides whether an offered release may be installed. CheckRecord verifies the signed statement
 * and holds it against the offered version, the platform, the time and the highest version seen;
 * CheckManifest then ties the manifest's bytes to that statement. RememberSeen raises the stored
 * mark that CheckRecord reads.
 */
#include "update/release_trust.h"

#include "core/app_settings.h"
#include "core/build_keys.h"
#include "core/prefs_helper.h"
#include "util/format.h"
#include "util/log.h"
#include "util/sha256.h"

namespace release_trust {

std::optional<std::vector<std::string>> TrustedKeys() { return build_keys::Trusted(); }

void NoteIgnoredSetting() {
    if (AppSettings::Find(kPublicKeysSetting))
        util::LogInfo(
            "[Updater] setting {0} is ignored: the keys a package trusts are fixed when it is built "
            "(salvo-pack --trust)",
            kPublicKeysSetting);
}

util::Result<release_statement::Statement> CheckRecord(const std::vector<std::string>& keys,
                                                       const GameConfig::VersionInfo& record,
                                                       const std::string& platform, int64_t now) {
    const std::string offered = record.GetVersion();
    // Comes first because the checks below rely on the statement's fields, which count only once
    // the signature has been verified.
    auto statement = release_statement::Verify(keys, record.ReleaseStatement, record.StatementSignature);
    if (!statement)
        return util::Failure{Format("[Updater] version {0} refused: {1}; the game boots on its local content", offered,
                                    statement.error())};
    if (statement->version != record.GetVersionCode())
        return util::Failure{
            Format("[Updater] version {0} refused: its release statement is for version {1}; the "
                   "game boots on its local content",
                   offered, GameConfig::VersionInfo(statement->version).GetVersion())};
    if (statement->platform != platform)
        return util::Failure{
            Format("[Updater] version {0} refused: its release statement is for the platform {1}, "
                   "not {2}; the game boots on its local content",
                   offered, statement->platform, platform)};
    // A statement without an expiry does not expire. The limit itself is already too late: with
    // expires at 1000, 999 passes and 1000 is refused.
    if (statement->expires && *statement->expires <= now)
        return util::Failure{
            Format("[Updater] version {0} refused: its release statement expired at {1}; the game "
                   "boots on its local content",
                   offered, *statement->expires)};
    // Equal versions pass, so the same release can be offered again: after 12 was seen, 11 is
    // refused and 12 accepted. The mark is only read here; raising it is left to RememberSeen.
    if (const int32_t seen = SeenVersion(); statement->version < seen)
        return util::Failure{
            Format("[Updater] version {0} refused: version {1} was offered before; the game boots "
                   "on its local content",
                   offered, GameConfig::VersionInfo(seen).GetVersion())};
    return statement;
}

int32_t SeenVersion() { return PrefsHelper::GetInt(kSeenVersionPreference, 0); }

void RememberSeen(int32_t versionCode) {
    // The mark only rises, and an equal or older version costs no write.
    if (versionCode <= SeenVersion()) return;
    PrefsHelper::SetInt(kSeenVersionPreference, versionCode);
    PrefsHelper::Save();
}

util::Status CheckManifest(const release_statement::Statement& statement, std::string_view bytes,
                           const std::string& url) {
    // The size is compared first, so a manifest of the wrong length is refused without being
    // hashed. The hash is compared as text, so both sides must use the same letter case.
    if (bytes.size() != statement.manifestSize || sha256::Hex(bytes) != statement.manifestSha256)
        return util::Failure{
            Format("UpdaterResource: manifest is not the one the release statement names; release refused. {0}", url)};
    return util::Status();
}

}  // namespace release_trust
