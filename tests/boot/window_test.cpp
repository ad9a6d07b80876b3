// `salvo run` drawing its frames: a window under a virtual display (Xvfb),
// grabbed from outside the program with xwd, shows the same pixels as the
// --snapshot picture of the same still scene in a headless run; a snapshot
// folder that cannot be written and a window without a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/camera.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using engine::Color32;
using engine::Texture2D;

// Runs the built salvo programs as separate processes on a packed copy of the lobby sample and
// judges them by their pictures, output and exit codes. StillPackage prepares a motionless scene,
// so two runs with different timing can be compared. The display test takes a snapshot headlessly,
// starts Xvfb at that size, runs the game in it and compares xwd dumps until one matches. The
// other two tests use Capture to check how a run reports a picture folder or a display it cannot
// use.
const std::string kBin = std::string(SALVO_BINARY_DIR) + "/bin/";

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives the raw status of std::system, so callers should only compare it with 0. The output is
// discarded.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Runs a command and returns its exit code and what it printed (both streams).
int Capture(const std::string& command, std::string* output) {
    // The output is appended, so a caller can collect several commands in one string.
    testing_support::CommandRun run = testing_support::RunCommand(command);
    *output += run.output;
    return run.status;
}

int CountOf(const std::string& text, const std::string& fragment) {
    int n = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// The lobby scene with nothing moving (its title, an empty list), packed.
fs::path StillPackage(const testing_support::TempDir& dir) {
    // Works on a copy because the next step overwrites main.lua, and the sample itself must stay
    // as it is.
    fs::copy(fs::path(SALVO_SOURCE_DIR) / "sample/lobby", dir / "project", fs::copy_options::recursive);
    std::ofstream(dir / "project/Assets/Code/Lua/main.lua", std::ios::trunc)
        << "XLuaHelper.CloseBootScreen()\nSceneManager.LoadScene('Lobby', LoadSceneMode.Additive)\n";
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. After a failed pack the path is still returned.
    EXPECT_EQ(Shell(kBin + "salvo-pack --project " + (dir / "project").string() + " --out " + (dir / "pack").string() +
                    " --version 1.0.1009"),
              0);
    return dir / "pack/package";
}

// A child process with its own arguments, ended by its id.
struct Child {
    // Stays -1 until a process is started, and a failed fork gives -1 too. The destructor must
    // skip that value, because kill with -1 signals every process it may reach. Waiting after the
    // signal reaps the child before the test goes on.
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The parent gets the child's id, or -1 if the fork failed. A program that cannot be executed
// shows up only as the child's exit code 127, so the caller must notice the failure some other
// way.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}, int outFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Runs in the child alone, so the test's own environment is untouched. putenv keeps the
    // pointer instead of copying, which works because env lives until exec replaces the process.
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(outFd >= 0 ? outFd : null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

uint32_t Be32(const std::string& b, size_t at) {
    // Going through uint8_t prevents sign extension: a byte of 0xFF in a signed char would
    // otherwise fill the upper bits. The caller must make sure four bytes exist at this position.
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// Counts the zero bits below a colour mask: 0xFF0000 gives 16. The test for zero ends the loop for
// an empty mask, which gives 0.
int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

// An X window dump (XWD version 7, ZPixmap, 32 bits a pixel) as a texture; nothing for anything else.
std::optional<Texture2D> ReadXwd(const std::string& b) {
    // The size check comes first because the header reads reach up to byte 79.
    if (b.size() < 100 || Be32(b, 4) != 7 || Be32(b, 8) != 2 || Be32(b, 44) != 32) return std::nullopt;
    const uint32_t headerSize = Be32(b, 0), width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28);
    const uint32_t bytesPerLine = Be32(b, 48), red = Be32(b, 56), green = Be32(b, 60), blue = Be32(b, 64);
    const uint32_t colours = Be32(b, 76);
    // Pixels follow the header and a colour table with 12 bytes an entry, which may be present
    // even when the pixels carry their colours directly.
    const size_t data = size_t(headerSize) + size_t(colours) * 12;
    // Widened to size_t before multiplying, so large dimensions in a damaged header do not wrap at
    // 32 bits and slip past the check.
    if (b.size() < data + size_t(bytesPerLine) * height) return std::nullopt;
    Texture2D out{int(width), int(height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are stepped by the dump's own line length, not width * 4, because lines may be
            // padded.
            const size_t at = data + size_t(y) * bytesPerLine + size_t(x) * 4;
            uint32_t v = 0;
            // Order 0 means the lowest byte comes first: bytes 33 22 11 00 (hex) become
            // 0x00112233. Any other order puts the first byte on top.
            for (int i = 0; i < 4; ++i) {
                const uint32_t byte = uint8_t(b[at + size_t(i)]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            // The rows are flipped: row 0 of the dump goes to row height - 1 of the texture. Alpha
            // is set to 255, as only the three masked channels are taken from the dump.
            out.SetPixel(int(x), int(height - 1 - y),
                         {uint8_t((v & red) >> Shift(red)), uint8_t((v & green) >> Shift(green)),
                          uint8_t((v & blue) >> Shift(blue)), 255});
        }
    return out;
}

std::shared_ptr<Texture2D> ReadPng(const fs::path& path) {
    const std::string bytes = testing_support::ReadFile(path);
    return engine::ImageConversion::LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST(WindowUnderXvfb, TheDisplayShowsTheSnapshotOfTheSameFrame) {
    if (!OnPath("Xvfb") || !OnPath("xwd")) GTEST_SKIP() << "Xvfb and xwd (scripts/bootstrap installs them)";
    testing_support::TempDir dir;
    StillPackage(dir);
    const std::string common = kBin + "salvo run --package " + (dir / "pack/package").string() +
                               " --platform android --network none --device pixel-2";
    // Sixty steps of 1/60 s put the picture about one second into the run, at the last frame.
    ASSERT_EQ(Shell(common + " --data " + (dir / "data1").string() + " --fixed-dt 0.0166667 --frames 60 --snapshot " +
                    (dir / "shots").string() + " --snapshot-frames 60"),
              0);
    auto snapshot = ReadPng(dir / "shots/frame-000060.png");
    ASSERT_NE(snapshot, nullptr);

    // A virtual display of the window's size: the window fills it from the top-left corner.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    Child xvfb;
    const std::string size = std::to_string(snapshot->width()) + "x" + std::to_string(snapshot->height()) + "x24";
    // Xvfb picks a free display number itself and writes it to descriptor 1, which Spawn has
    // pointed at the pipe. Parallel test runs therefore do not fight over a fixed number.
    xvfb.pid = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"}, {}, pipeFds[1]);
    ::close(pipeFds[1]);
    // Reading ends at the newline or, if Xvfb exits early, at the end of the pipe. That end can
    // only arrive because the parent has closed its own write end.
    std::string number;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string display = ":" + number;

    // Declared after xvfb and so destroyed first: the game is ended before its display goes away,
    // also when an assertion leaves the test early.
    Child game;
    game.pid =
        Spawn({kBin + "salvo", "run", "--package", (dir / "pack/package").string(), "--data", (dir / "data2").string(),
               "--platform", "android", "--network", "none", "--device", "pixel-2", "--window", "--seconds", "20"},
              {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"});
    // Grabs until the still scene is up (the first frames may not be drawn yet).
    std::optional<Texture2D> grab;
    // Stays -1 while no dump of the right size has been compared, so the final check for 0 fails
    // in that case too.
    int differing = -1;
    // Forty waits of 250 ms allow about ten seconds plus the time for the grabs, within the game's
    // 20 seconds.
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const fs::path dump = dir / "display.xwd";
        if (Shell("xwd -root -silent -display " + display + " -out " + dump.string()) != 0) continue;
        grab = ReadXwd(testing_support::ReadFile(dump));
        if (!grab || grab->width() != snapshot->width() || grab->height() != snapshot->height()) continue;
        differing = 0;
        for (size_t i = 0; i < grab->Pixels().size(); ++i) {
            const Color32 a = grab->Pixels()[i], b = snapshot->Pixels()[i];
            // Each pixel adds at most 1, however many channels are off. A difference of 2 is
            // accepted, 3 counts.
            differing += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
        }
        if (differing == 0) break;
    }
    ASSERT_TRUE(grab.has_value()) << "no dump of the display could be read";
    EXPECT_EQ(differing, 0) << "pixels of the window differ from the snapshot by more than 2 in a channel";
    // The picture is not one flat colour: the scene's title and list are in it.
    int notBackground = 0;
    // Two blank pictures would also match, so more than 1000 pixels must differ from the first
    // one.
    for (const Color32& p : snapshot->Pixels()) notBackground += !(p == snapshot->Pixels()[0]);
    EXPECT_GT(notBackground, 1000);
}

TEST(RunPictures, AnUnwritableSnapshotFolderIsOneErrorLineAndTheRunGoesOn) {
    testing_support::TempDir dir;
    const fs::path package = StillPackage(dir);
    const fs::path file = dir.Write("plain-file", "x");  // no folder can be made beneath a file
    std::string out;
    // Ninety frames of 1/60 s last 1.5 s, so a picture every 0.5 s falls due more than once. The
    // error must still appear a single time, and the run must end with code 0.
    const int code = Capture(kBin + "salvo run --package " + package.string() + " --data " + (dir / "data").string() +
                                 " --network none --fixed-dt 0.0166667 --frames 90 --snapshot " +
                                 (file / "shots").string() + " --snapshot-every 0.5",
                             &out);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(CountOf(out, "cannot write pictures into"), 1) << out;
    EXPECT_NE(out.find("stopped after 90 frames"), std::string::npos) << out;
}

TEST(RunPictures, AWindowWithoutADisplayIsOneClearLineAndAFailedRun) {
    testing_support::TempDir dir;
    const fs::path package = StillPackage(dir);
    std::string out;
    const int code =
        Capture("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kBin + "salvo run --package " +
                    package.string() + " --data " + (dir / "data").string() + " --network none --frames 5 --window",
                &out);
    EXPECT_NE(code, 0);
    EXPECT_EQ(CountOf(out, "--window: no display"), 1) << out;
    // The closing line with the frame count must be missing, which shows the run ended before its
    // five frames.
    EXPECT_EQ(out.find("after 5 frames"), std::string::npos) << "no frame ran: " << out;
}

}  // namespace
