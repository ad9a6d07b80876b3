// salvo-pack: builds the app package and the content release of a project.
// Argument parsing and the progress bar only; the work is in src/pack/.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "pack/release_keys.h"
#include "pack/salvo_pack.h"
#include "register_floors.h"
#include "util/command_line.h"
// Not called here: linked so that RegisterFloors registers every game floor's
// component and data classes, which the content check reads against.
#include "boot/register.h"
#include "util/time_zone.h"

namespace {

// One line redrawn in place; only on a terminal, so logs and pipes stay clean.
void DrawProgress(size_t done, size_t total, const std::string& item) {
    // Redraws the same terminal line by starting with a carriage return. Callers must keep done at
    // or below total, since a larger done would make the count of blanks negative. With done 5 of
    // 20, filled is 5 * 30 / 20 = 7, so 7 marks and 23 blanks are drawn.
    constexpr int kWidth = 30;
    // An empty job has total 0 and shows a full bar instead of dividing by zero.
    const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
    // Names over 40 characters keep their last 37 behind three dots, the end being the part that
    // tells paths apart. Shorter ones are padded to 40 by the format below, which wipes what a
    // longer name left on the line.
    std::string shown = item.size() > 40 ? "..." + item.substr(item.size() - 37) : item;
    std::printf("\r[%s%s] %zu/%zu %-40s", std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
                done, total, shown.c_str());
    // The line ends only with the last item, so that whatever is printed next starts on a line of
    // its own.
    if (done == total) std::printf("\n");
    // Without a newline the text would stay in stdout's buffer and the bar would not move.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    util::PinTimeZone();  // before any thread: libzip converts entry times through mktime
    // Must run before Build, whose content check looks classes up in what is registered here.
    salvo::RegisterFloors();
    CLI::App app{"salvo-pack: builds a project folder into an app package (OUT/package, see docs/package.md)\n"
                 "and a content release for one version and platform (OUT/release, see docs/release.md)."};
    // --version keeps naming the release's version; given alone, without a value, it prints salvo-pack's.
    util::PrepareCommandLine(app, "salvo-pack", SALVO_VERSION, false);
    pack::PackOptions options;
    auto* project =
        app.add_option("--project", options.project,
                       "project folder: Assets/Code/Lua, Assets/Linked/{BundledRes,Resources,Scenes}, project.json");
    auto* out =
        app.add_option("--out", options.out, "output folder; OUT/package and OUT/release are replaced as a whole");
    // Zero values are allowed, so a bare --version parses too. It then shows as a count above zero
    // with an empty options.version, which is tested after the parse.
    auto* version = app.add_option("--version", options.version,
                                   "version of the release, MAJOR.MINOR.SUB (default: the build's version, 1.0.1009); "
                                   "alone, without a value: print salvo-pack's version and exit")
                        ->expected(0, 1);
    app.add_option("--platform", options.platform,
                   "platform folder of the release: android, ios, osx, windows or linux (default: android)");
    app.add_option("--res-root", options.resRoot,
                   "ResRoot written into release/version.json: the URL the release folder is served at "
                   "(default: empty, for the gateway to fill in)");
    app.add_flag("--app-archive", options.appArchive,
                 "also write OUT/package.apk: the package as one ZIP archive (packaged data under assets/, "
                 "the shipped bundles also in the inner archive assets/bundlezip), as an Android app ships it");
    std::string keygen;
    app.add_option("--keygen", keygen,
                   "write a new Ed25519 signing key pair into DIR (release.key, owner-only; release.pub, the "
                   "public key for --trust) and stop; an existing key is never replaced");
    app.add_option("--sign", options.signKey,
                   "sign the release with this private key (from --keygen): manifest.CRC.sig beside the manifest, "
                   "ManifestSignature in version.json, a SHA-256 per manifest entry, and the signed release "
                   "statement (ReleaseStatement, StatementSignature) binding the version to the manifest");
    // Parsed into a local and copied over only when the option was given, so that
    // options.expiresDays keeps its initial state otherwise and "not given" stays distinct from a
    // number.
    int32_t expires = 0;
    auto* expiresOption = app.add_option("--expires", expires,
                                         "with --sign: the release statement expires DAYS days after the build; "
                                         "games then take it for no update");
    app.add_option("--trust", options.trustKeys,
                   "a public key file (release.pub) the package trusts, repeatable: package/build.json; such a "
                   "package installs only releases whose statement one of these keys signed");
    app.add_flag("--allow-unsigned", options.allowUnsigned,
                 "build a package that trusts keys although this build does not sign its release with one of them");
    app.add_flag("--check", options.checkOnly,
                 "check the content and write nothing: Lua files compiled, scenes, prefabs, data assets, sprite "
                 "atlases and settings.json checked against the registered classes (every pack runs the check first)");
    app.add_flag("--strict", options.strict, "unknown fields and settings fail the check (otherwise warnings)");
    // A status here means the run is over, for example after a parse error. The bound variables
    // hold the user's values only from here on.
    if (auto status = util::ParseCommandLine(app, argc, argv)) return *status;
    if (expiresOption->count() > 0) options.expiresDays = expires;
    // The bare form is accepted only as the sole argument, where argc is 2. "salvo-pack --version
    // --project p" has argc 4 and is refused, because there the user most likely forgot the
    // release's number.
    if (version->count() > 0 && options.version.empty()) {
        if (argc > 2) {
            std::fprintf(stderr,
                         "salvo-pack: --version needs the release's MAJOR.MINOR.SUB when packing (alone it "
                         "prints salvo-pack's version)\n");
            return util::kExitUsage;
        }
        std::printf("salvo-pack %s\n", SALVO_VERSION);
        return util::kExitSuccess;
    }

    // Refused before any key is written, so that a mixed call does neither half of its work.
    if (!keygen.empty() && (project->count() > 0 || out->count() > 0)) {
        std::fprintf(stderr,
                     "salvo-pack: --keygen only writes a key pair; pack with --project and --out in "
                     "a call of their own\n");
        return util::kExitUsage;
    }
    // Key generation returns before the pack options are looked at, so --sign, --trust and the
    // like have no effect in such a run.
    if (!keygen.empty()) {
        auto keys = pack::GenerateKeyFiles(keygen);
        if (!keys) {
            std::fprintf(stderr, "salvo-pack: %s\n", keys.error().c_str());
            return 1;
        }
        std::printf("salvo-pack: private key %s (keep it secret), public key %s:\n%s\n", keys->privatePath.c_str(),
                    keys->publicPath.c_str(), keys->publicKey.c_str());
        return 0;
    }
    // Tested by hand instead of being marked required on the parser: --keygen and a bare --version
    // need neither option, and --check needs no output folder.
    if (options.project.empty() || (options.out.empty() && !options.checkOnly)) {
        std::fprintf(stderr, "salvo-pack: --project and --out are required (or --keygen DIR, or --check)\n");
        return util::kExitUsage;
    }

    // Stays default-constructed when stdout is a pipe or a file, so DrawProgress is never handed
    // to the builder there.
    pack::SalvoPack::Progress progress;
    if (::isatty(STDOUT_FILENO)) progress = DrawProgress;
    // The same call serves --check and a full pack; options.checkOnly makes the difference, which
    // is why one summary type carries both sets of counts.
    auto summary = pack::SalvoPack::Build(options, progress);
    if (!summary) return 1;  // the builder wrote the reason
    if (options.checkOnly) {
        std::printf("salvo-pack: content checked: %zu files, %zu warnings\n", summary->checkedFiles, summary->warnings);
        return 0;
    }
    // The "signed" suffix follows from --sign having been given. A failed Build has already
    // returned above, so the line is printed for finished packs only.
    std::printf("salvo-pack: version %s (%s): %zu Lua modules, %zu files, %zu bundles, %zu scenes, manifest %u%s\n",
                summary->version.c_str(), options.platform.c_str(), summary->luaModules, summary->files,
                summary->bundles, summary->scenes, summary->manifestChecksum,
                options.signKey.empty() ? "" : ", signed");
    return 0;
}
