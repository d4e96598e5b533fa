#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs them.
#   tools/fuzz.sh list                            the targets
#   tools/fuzz.sh build                           configure and build every target
#   tools/fuzz.sh run <target> [seconds] [option...]
#                                                 fuzz one target (default 60 s)
#
# Options after the time go to libFuzzer as they are, e.g. -jobs=3 -workers=3
# for parallel runs, or -fork=2 -ignore_crashes=1 to keep going past crashes.
# The build folder is $LUMARTI_FUZZ_BUILD_DIR (default <tree>/build-fuzz);
# $LUMARTI_FUZZ_TARGETS limits a build to the targets it names.
# A run grows its own corpus in <build>/fuzz-work/<target>/corpus, starting
# from fuzz/corpus/<target>, and leaves crash, leak, timeout and
# out-of-memory inputs in <build>/fuzz-work/<target>/artifacts/. A kept
# input goes into fuzz/corpus/<target>/ as crash-<what> once its reader is
# fixed (fuzz/pending/<target>/ until then), where every build replays it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${LUMARTI_FUZZ_BUILD_DIR:-$root/build-fuzz}"

targets() {
    find "$root/fuzz" -maxdepth 1 -name '*_fuzz.cpp' -printf '%f\n' | sed 's/_fuzz\.cpp$//' | sort
}

build_targets() {
    if ! command -v clang++ >/dev/null; then
        echo "clang++ is needed (Debian: clang, libclang-rt-dev)" >&2
        exit 1
    fi
    # Warnings are not errors here: the GCC build holds that line.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DLUMARTI_FUZZ=ON -DLUMARTI_SANITIZE=ON -DLUMARTI_WERROR=OFF \
        -DLUMARTI_BUILD_TESTS=OFF -DLUMARTI_BUILD_BENCH=OFF
    # LUMARTI_FUZZ_TARGETS (names without "fuzz_", space-separated) builds
    # only those; the default is every target.
    local names=()
    for t in ${LUMARTI_FUZZ_TARGETS:-$(targets)}; do names+=("fuzz_$t"); done
    cmake --build "$build" --target "${names[@]}" -j"${LUMARTI_FUZZ_BUILD_JOBS:-3}"
}

case "${1:-}" in
list)
    targets
    ;;
build)
    build_targets
    ;;
run)
    target="${2:-}"
    if [ -z "$target" ] || ! targets | grep -qx "$target"; then
        echo "usage: tools/fuzz.sh run <target> [seconds] [libFuzzer option...]; targets:" >&2
        targets >&2
        exit 2
    fi
    seconds="${3:-60}"
    build_targets
    work="$build/fuzz-work/$target"
    mkdir -p "$work/corpus" "$work/artifacts"
    # The targets write each input to a file in a private folder under
    # $TMPDIR; a crashing run cannot remove its folder, so those stay here.
    export TMPDIR="$work/tmp"
    export LSAN_OPTIONS="suppressions=$root/fuzz/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    rm -rf "$TMPDIR"
    mkdir -p "$TMPDIR"
    # The time limit catches hangs; the memory limit, readers that allocate
    # far more than a file's size.
    exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${@:4}" \
        "$work/corpus" "$root/fuzz/corpus/$target"
    ;;
*)
    echo "usage: tools/fuzz.sh list|build|run <target> [seconds] [libFuzzer option...]" >&2
    exit 2
    ;;
esac
