// salvo-serve: the development version gateway and content server for
// releases built by salvo-pack (docs/serve.md). Argument parsing, signals and
// wiring only; the work is in src/serve/.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "register_floors.h"
#include "serve/content_server.h"
#include "util/command_line.h"
#include "util/log.h"
#include "util/time_zone.h"

// Works in a fixed order: parse, fill the catalog and the fault rules, block the signals, start
// the server, and only then start the signal thread. The main thread stays in Run until the server
// stops, while the signal thread changes the catalog and ends the server.
int main(int argc, char** argv) {
    util::PinTimeZone();  // before any thread: libzip converts entry times through mktime
    salvo::RegisterFloors();
    CLI::App app{"salvo-serve: serves releases built by salvo-pack over HTTPS: the version gateway "
                 "(/api/ver/get2) and the release trees (/res/<name>/...). See docs/serve.md."};
    util::PrepareCommandLine(app, "salvo-serve", SALVO_VERSION);
    std::vector<std::string> releases, faults, channels;
    std::string initial, portFile;
    serve::ServerOptions options;
    bool quiet = false;
    app.add_option("--release", releases, "release folder, or NAME=DIR (repeatable; the first is current)")->required();
    app.add_option("--current", initial, "name of the release the gateway offers at start");
    app.add_option("--port", options.port, "port to listen on (0: any free port)")->check(CLI::Range(0, 65535));
    app.add_option("--host", options.host, "address to listen on (default 127.0.0.1, loopback)");
    app.add_option("--cert", options.certFile, "server certificate (PEM) instead of a generated one");
    app.add_option("--key", options.keyFile, "its private key (PEM)");
    app.add_option("--cert-dir", options.certDir,
                   "where the generated local CA and certificate are kept (default ~/.local/state/salvo-serve)");
    app.add_option("--ca-out", options.caOut, "write the generated CA certificate here, for salvo run --ca-file");
    app.add_option("--public-url", options.publicUrl, "base URL of ResRoot (default https://HOST:PORT)");
    app.add_option("--channel", channels, "CHANNEL=RELEASE: the gateway's \"ver\" also maps CHANNEL (repeatable)");
    app.add_option("--locale", options.gateway.locale, "the gateway answer's \"locale\" (default en)");
    app.add_option("--apk-url", options.gateway.apkUrl, "ApkUrl written into every version record");
    app.add_option("--ipa-url", options.gateway.ipaUrl, "IpaUrl written into every version record");
    app.add_flag("--force-upgrade", options.gateway.forceUpgrade, "set ForceUpgrade in every version record");
    std::string claim;
    app.add_option("--claim-version", claim,
                   "attack mode: every version record claims this version (MAJOR.MINOR.SUB), the release's files, "
                   "signatures and statement unchanged: an older release replayed under a newer version");
    app.add_option("--fault", faults, "PATTERN:RULES, e.g. '/res/*/bundle/*:drop=1000,times=2' (repeatable)");
    app.add_option("--port-file", portFile, "write the port here once listening");
    app.add_flag("--quiet", quiet, "no line per request");
    if (auto status = util::ParseCommandLine(app, argc, argv)) return *status;
    options.logRequests = !quiet;

    // Prints the reason and yields exit code 1, so a caller can report and leave main in one
    // return statement.
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "salvo-serve: %s\n", message.c_str());
        return 1;
    };
    // Declared ahead of the server, so that the catalog and the rules are destroyed after it.
    serve::ReleaseCatalog catalog;
    serve::FaultRules faultRules;
    std::string error;
    // The releases go in first because --current and --channel below are checked against the names
    // in the catalog.
    for (const auto& r : releases)
        if (!catalog.Add(r, error)) return fail(error);
    if (!initial.empty() && !catalog.Select(initial, error)) return fail(error);
    for (const auto& c : channels) {
        // Splits at the first equals sign: "beta=v2" gives eq 4, channel "beta" and release "v2".
        // "=v2" has eq 0 and is refused, as is a release the catalog does not know. A channel
        // given twice keeps the last release.
        size_t eq = c.find('=');
        if (eq == std::string::npos || eq == 0 || !catalog.Find(c.substr(eq + 1)))
            return fail("--channel " + c + ": needs CHANNEL=RELEASE with a known release");
        options.gateway.channels[c.substr(0, eq)] = c.substr(eq + 1);
    }
    for (const auto& f : faults)
        if (!faultRules.Add(f, error)) return fail(error);
    if (!claim.empty()) {
        // An empty claim means the option was not used, and the gateway's claimVersion is then
        // left alone.
        options.gateway.claimVersion = serve::ParseClaimedVersion(claim);
        if (!options.gateway.claimVersion) return fail("--claim-version " + claim + ": not MAJOR.MINOR.SUB");
    }

    // Signals are taken by one thread with sigwait, so no handler runs inside the server.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGHUP, SIGUSR1, SIGINT, SIGTERM}) sigaddset(&signals, s);
    // A new thread inherits the mask of the thread that creates it, so this must come before
    // Start. A thread created earlier would have these signals unblocked, and SIGTERM could then
    // end the process at once instead of waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    serve::ContentServer server(catalog, faultRules, options);
    // A failure must leave main before signalThread exists, because destroying a thread that was
    // not joined terminates the program.
    if (!server.Start(error)) return fail(error);
    // Asks the server for its port instead of printing options.port, which is 0 when any free port
    // was requested.
    std::printf("salvo-serve: https://%s:%d/ gateway %s/api/ver/get2, release %s%s%s\n", options.host.c_str(),
                server.port(), server.baseUrl().c_str(), catalog.Current()->name.c_str(),
                server.caFile().empty() ? "" : ", CA ", server.caFile().c_str());
    // Stdout is fully buffered on a pipe, so a script waiting for this line would otherwise not
    // see it while the server runs.
    std::fflush(stdout);
    if (!portFile.empty()) {
        // The port goes to a side file that is then renamed, so a script polling for the file
        // finds either nothing or the whole number. The inner block closes the stream before the
        // rename; without it the text could still be in the buffer.
        std::string tmp = portFile + ".tmp";
        { std::ofstream(tmp) << server.port() << "\n"; }
        std::rename(tmp.c_str(), portFile.c_str());
    }

    // Captures main's locals by reference, which holds because main joins the thread before it
    // returns.
    std::thread signalThread([&] {
        for (;;) {
            int s = 0;
            if (sigwait(&signals, &s) != 0) continue;
            if (s == SIGHUP) {
                auto failures = catalog.Reload();
                // The message is passed as an argument and not as the format, so braces in a
                // folder name are not taken for placeholders. A failed reload is logged and the
                // loop goes on.
                for (const auto& f : failures) util::LogError("{0}", "salvo-serve: reload: " + f);
                util::LogInfo("{0}", "salvo-serve: releases reloaded, current " + catalog.Current()->name);
            } else if (s == SIGUSR1) {
                util::LogInfo("{0}", "salvo-serve: current release " + catalog.SelectNext());
            } else {
                // SIGINT and SIGTERM end up here. Stop lets Run return on the main thread, and
                // this thread has nothing left to wait for.
                server.Stop();
                return;
            }
        }
    });
    server.Run();
    // After a signal this is the second call, as the signal thread has already made one, so Stop
    // has to accept being repeated.
    server.Stop();
    // Ends the signal thread if the server stopped for another reason.
    pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    return 0;
}
