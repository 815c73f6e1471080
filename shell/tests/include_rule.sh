#!/bin/bash
# The game's include rule, held by the build: a file compiled as the game
# is builds with platform/ and the game's headers, and does not with one of
# the kit's, which the compiler cannot find.
# Usage: include_rule.sh BUILD_DIR   (exit 0 = pass)
set -u
. "$(dirname "$0")/../../scripts/lib/arguments.sh"
expect_arguments "BUILD_DIR" "$@"
build=$1
out=$(cmake --build "$build" --target velmora_include_rule_allowed 2>&1) ||
    { echo "$out"; echo "FAIL: a game file including platform/ does not build"; exit 1; }
if out=$(cmake --build "$build" --target velmora_include_rule_broken 2>&1); then
    echo "FAIL: a game file including kit/log.h builds"
    exit 1
fi
# GCC says "No such file or directory", clang "file not found".
grep -qE "kit/log\.h.*(No such file|not found)" <<<"$out" ||
    { echo "$out"; echo "FAIL: the build failed, but not because kit/log.h is out of reach"; exit 1; }
echo "ok: the game's files build with platform/ and cannot reach kit/log.h"
