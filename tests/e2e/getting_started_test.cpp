// docs/getting-started.md runs as written: its ```sh blocks, in order, in one
// shell in an empty folder with the built programs on the PATH; the ```text
// block after a command lists lines its output holds, in that order.
#include "e2e_world.h"

namespace e2e {
namespace {

struct GuideStep {
    std::string commands;
    std::vector<std::string> expected;
};

std::vector<GuideStep> ReadGuide(const fs::path& file) {
    std::vector<GuideStep> steps;
    std::istringstream in(ReadFile(file));
    std::string line, fence, body;
    bool inside = false;
    bool textFollowsCommands = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) != 0) {
            if (inside) body += line + "\n";
            else if (!line.empty())
                textFollowsCommands = false;  // prose between: the text is not the output
            continue;
        }
        if (!inside) {
            fence = line.substr(3);
            body.clear();
            inside = true;
            continue;
        }
        inside = false;
        if (fence == "sh") {
            steps.push_back({body, {}});
            textFollowsCommands = true;
        } else if (fence == "text" && textFollowsCommands) {
            std::istringstream lines(body);
            for (std::string expected; std::getline(lines, expected);)
                if (!expected.empty()) steps.back().expected.push_back(expected);
            textFollowsCommands = false;
        }
    }
    return steps;
}

TEST(GettingStarted, GuideRunsAsWritten) {
    const std::vector<GuideStep> steps = ReadGuide(fs::path(SALVO_SOURCE_DIR) / "docs/getting-started.md");
    ASSERT_GE(steps.size(), 8u) << "the guide's commands are not found";

    TempDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    // The harness: the build's programs first on the PATH, a home of its own (salvo-serve keeps
    // its certificates there), and no server left behind.
    std::string script = "set -euo pipefail\nexport PATH='" + Bin("").string() + "':\"$PATH\"\nexport HOME='" +
                         dir.str() + "' XDG_STATE_HOME='" + dir.str() + "/state'\ncd '" + work.string() +
                         "'\ntrap 'kill $(jobs -p) 2>/dev/null || true' EXIT\n";
    for (size_t i = 0; i < steps.size(); ++i)
        script += "echo '@@@ step " + std::to_string(i) + "'\n" + steps[i].commands;
    script += "echo '@@@ end'\n";
    const fs::path scriptFile = dir.path() / "guide.sh";
    std::ofstream(scriptFile) << script;

    Child shell({"/bin/bash", scriptFile.string()}, dir.path() / "guide.log");
    ASSERT_TRUE(shell.started());
    const int status = shell.Wait(std::chrono::seconds(240));
    const std::string output = shell.Output();
    ASSERT_EQ(status, 0) << output;
    ASSERT_NE(output.find("@@@ end"), std::string::npos) << output;

    for (size_t i = 0; i < steps.size(); ++i) {
        const size_t begin = output.find("@@@ step " + std::to_string(i) + "\n");
        ASSERT_NE(begin, std::string::npos) << "step " << i;
        const size_t end = output.find("@@@ ", begin + 1);
        const std::string part = output.substr(begin, end - begin);
        size_t at = 0;
        for (const std::string& expected : steps[i].expected) {
            const size_t found = part.find(expected, at);
            EXPECT_NE(found, std::string::npos) << "step " << i << " (" << steps[i].commands << ") does not print, "
                                                << "after what came before:\n  " << expected << "\n--- it printed:\n"
                                                << part;
            if (found == std::string::npos) break;
            at = found + expected.size();
        }
    }
}

}  // namespace
}  // namespace e2e
