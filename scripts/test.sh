#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
#   1. the normal build (warnings as errors) and all its tests, on the offscreen platform;
#   2. the Debian package, built, installed on this machine, run and purged, where the package
#      tools are present and the run is root (tests/package_check.sh; skipped with the reason
#      where not);
#   3. the Windows zip and installer, built and checked under Wine, where mingw-w64, Wine, NSIS
#      and a Qt built for Windows are present (scripts/windows.sh --package-check; skipped with
#      the reason where not: scripts/windows.sh sets them up);
#   4. the same build with AddressSanitizer and UndefinedBehaviorSanitizer, and all tests again;
#   5. the libFuzzer targets, each for FUZZ_SECONDS (default 20), where clang is present.
# Any failure, sanitizer report or leak fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
WITH_CLANG=1 "$root/scripts/setup.sh"
jobs="$(nproc)"

# The three builds take about 2.4 GB (1.4 GB of it the sanitizer build, whose test programs each
# hold the instrumented layers), and the package's build 800 MB more while it runs. Say so at the
# start rather than let a full disk stop a compiler or the linker halfway; what the builds already
# hold counts as room.
need_mb=3800
free_mb="$(df -Pm "$root" | awk 'NR == 2 { print $4 }')"
held_mb="$({ du -smc "$root/build" "$root/build-asan" "$root/build-fuzz" 2>/dev/null || true; } |
           tail -1 | cut -f1)"
if [ "$((free_mb + ${held_mb:-0}))" -lt "$need_mb" ]; then
    echo "scripts/test.sh: the builds need about $need_mb MB on the disk of $root;" \
         "$free_mb MB are free there." >&2
    exit 1
fi

echo "== tests"
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

echo "== the Debian package"
# Alone, after the tests: it installs into the machine's own /usr for a moment.
package_status=0
bash "$root/tests/package_check.sh" "$root/build-debian" "$root/build/textconvert" ||
    package_status=$?
[ "$package_status" = 0 ] || [ "$package_status" = 77 ] || exit "$package_status"

echo "== the Windows zip and installer"
windows_status=0
TEXTCONVERT_LINUX_BUILD="$root/build" "$root/scripts/windows.sh" --package-check \
    "$root/build-windows" || windows_status=$?
[ "$windows_status" = 0 ] || [ "$windows_status" = 77 ] || exit "$windows_status"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# No benchmark runs here: under the sanitizers they would measure the sanitizers.
"$root/scripts/build.sh" "$root/build-asan" -DTEXTCONVERT_SANITIZE=ON -DTEXTCONVERT_BUILD_BENCHMARKS=OFF
(
    cd "$root/build-asan"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export TEXTCONVERT_STEPS="${TEXTCONVERT_SANITIZER_STEPS:-2000}"
    ctest --output-on-failure -j"$jobs"
)

if command -v clang++ >/dev/null; then
    echo "== fuzzing"
    CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DTEXTCONVERT_FUZZ=ON
    seconds="${FUZZ_SECONDS:-20}"
    passed=0
    failed=0
    # Every fuzz_*.cpp in tests/fuzz is a target.
    for source in "$root"/tests/fuzz/fuzz_*.cpp; do
        target="$(basename "$source" .cpp)"
        corpus="$root/build-fuzz/corpus/$target"
        mkdir -p "$corpus"
        if LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
           QT_QPA_PLATFORM=offscreen \
           "$root/build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -max_len=40000 \
               -artifact_prefix="$root/build-fuzz/" "$corpus" >"$root/build-fuzz/$target.log" 2>&1
        then
            echo "$target: $(grep -E '^Done' "$root/build-fuzz/$target.log" | tail -1)"
            passed=$((passed + 1))
        else
            echo "$target FAILED:"
            tail -40 "$root/build-fuzz/$target.log"
            failed=$((failed + 1))
        fi
    done
    echo "fuzz: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
else
    echo "== fuzzing skipped: clang++ is not installed"
fi
