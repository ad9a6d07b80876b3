#pragma once
// The running configuration: the current version record, identity and channel,
// the locale and the data last received from the version gateway, and the
// gateway's address. The update driver fills it during the boot; nothing clears
// it, so it survives an in-process restart.
#include <cstdint>
#include <map>
#include <optional>
#include <rapidjson/fwd.h>
#include <string>
#include <string_view>

#include "core/defines.h"

class GameConfig final {
public:
    // CRC-32 values of the remote manifest per platform.
    struct ManifestChecksumInfo {
        uint32_t android = 0;
        uint32_t ios = 0;
        bool operator==(const ManifestChecksumInfo&) const = default;
    };

    // A version record. Its JSON form uses the field names as keys.
    class VersionInfo {
    public:
        int32_t MainVersion = 0;
        int32_t SubVersion = 0;
        ManifestChecksumInfo ManifestChecksumGroup;
        std::string ResRoot;
        std::string ApkUrl;
        std::string IpaUrl;
        std::string Env;
        std::string VersionJson;
        bool ForceUpgrade = false;
        std::string BootSpecial;
        // Ed25519 signature (Base64) of the remote manifest's bytes in a signed
        // release; empty otherwise, and then not written.
        std::string ManifestSignature;
        // The release statement (util/release_statement.h) and its Ed25519
        // signature (Base64) in a signed release; empty otherwise, and then not written.
        std::string ReleaseStatement;
        std::string StatementSignature;

        VersionInfo() = default;
        explicit VersionInfo(int32_t code) { SetVersionCode(code); }
        VersionInfo(int32_t main, int32_t sub) : MainVersion(main), SubVersion(sub) {}

        void Init() { *this = VersionInfo(); }
        // "main/100.main%100.sub": MainVersion 105 with sub 3 is "1.5.3".
        std::string GetVersion() const;
        int32_t GetVersionCode() const { return MainVersion * 10000 + SubVersion; }
        void SetVersionCode(int32_t code) {
            MainVersion = code / 10000;
            SubVersion = code % 10000;
        }

        // Reads a record from a JSON object: absent or null keys keep the defaults;
        // a key of the wrong type keeps its default with one error line. A value
        // that is not an object gives nullopt with one error line.
        static std::optional<VersionInfo> FromJson(const rapidjson::Value& object);
        static std::optional<VersionInfo> FromJson(std::string_view text);
        // Compact JSON of every field.
        std::string ToJson() const;

        bool operator==(const VersionInfo&) const = default;
    };

    // What the gateway answered to the version request.
    struct RequestResult {
        struct Channel {
            std::string cid, cname, pid, ext_info;
            int32_t status = 0;
        };
        struct Platform {
            std::string pid, pname, ext_info;
            int32_t status = 0;
        };
        struct Client {
            std::string client_ver, update_url, cdn_url, down_url, profile;
        };
        struct ResultData {
            // channel name -> JSON text of a version record; "default" is the fallback
            std::optional<std::map<std::string, std::string>> ver;
            std::optional<Channel> channel;
            std::optional<Platform> platform;
            std::optional<Client> client;
            std::string locale;
            std::string json;  // the "data" object as received
        };

        int32_t code = 0;
        std::string message;
        std::optional<ResultData> data;

        // Nothing when the text is not a JSON object; a key of the wrong type keeps its default.
        static std::optional<RequestResult> Parse(std::string_view text);
    };

    static constexpr const char* kDefaultGatewayHost = "gateway.salvo.example";
    static constexpr const char* kVersionRequestPath = "/api/ver/get2";
    // The device identifier the gateway expects in every version request.
    static constexpr const char* kVersionRequestUdid = "JnouJgywDksGgxjpvfBghxt";

    // "https://" + host + the request path.
    static std::string GatewayUrl(std::string_view host);

    // The running values, held by the root in force (see GameConfigState).
    static VersionInfo& version();
    static std::string& identify();
    static std::string& channel();
    static std::string& locale();
    static std::optional<RequestResult::ResultData>& versionData();
    static std::string& versionRequestUrl();
    static std::string& versionRequestForce();

    // The version request, stamped with the server time (GHelper::ServerTime).
    static std::string MakeVersionRequestUrl();

    // The content-server folder of the running platform: "android", "ios",
    // "osx", "windows", "linux".
    static std::string PlatformFolder();

    // Back to the values a fresh process starts with (a next start, in tests).
    static void Reset();
};
