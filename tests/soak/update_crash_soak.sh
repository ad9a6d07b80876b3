#!/usr/bin/env bash
# The long form of the update crash test: 1000 SIGKILLs of `salvo run` during
# an update (download, unpacking, install), each followed by a clean boot that
# must start exactly the old or the new version with every installed file
# matching its manifest CRC-32; then as many for a signed release, and as many
# during the boot that takes back a release whose main raises. Takes about ten minutes; not part of ./run test.
#   tests/soak/update_crash_soak.sh [KILLS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
kills=${1:-1000}
build=${2:-build}
report=$(mktemp)
trap 'rm -f "$report"' EXIT
SALVO_CRASH_KILLS=$kills SALVO_CRASH_REPORT=$report \
  "$build/bin/test_e2e" --gtest_filter='UpdateCrashTest.*' --gtest_brief=1
cat "$report"
