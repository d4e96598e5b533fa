#!/usr/bin/env bash
# Set-up, build, run and test Lumarti8 on a Debian machine.
#   tools/dev.sh run  [-DOPTION=VALUE ...] [-- program arguments]
#                         install what is missing, build, start the program
#                         in an X11 window (without a display: xvfb-run
#                         tools/dev.sh run)
#   tools/dev.sh test [-DOPTION=VALUE ...]
#                         install what is missing, build, run every test; a
#                         new build folder is a unity build (not with
#                         -DLUMARTI_SANITIZE=ON) without the benchmarks and
#                         with line tables as its only debug information; the
#                         tests include the compile checks of
#                         tools/compile_check.sh (changed sources one file a
#                         unit, the libraries with clang)
#   tools/dev.sh format [--check]
#                         apply .clang-format to every tracked C++ file; with
#                         --check, change nothing and fail when a file differs
# -D options go to CMake and stay in the build folder's cache until changed.
# LUMARTI_BUILD_DIR picks the build folder (default: build/ in the tree).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${LUMARTI_BUILD_DIR:-$root/build}"

packages=(
    g++ clang cmake ninja-build pkg-config ccache lld clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core libexpat1-dev libjpeg62-turbo-dev
    libx11-dev libxext-dev libxfixes-dev libxi-dev libxtst-dev xvfb xauth
    imagemagick libtiff-tools libjpeg-turbo-progs
    libsane-dev sane-utils
    libcups2-dev cups-daemon ghostscript
)

usage() {
    echo "usage: tools/dev.sh run [-DOPTION=VALUE ...] [-- program arguments]" >&2
    echo "       tools/dev.sh test [-DOPTION=VALUE ...]" >&2
    echo "       tools/dev.sh format [--check]" >&2
    exit 2
}

# Installs the named Debian packages that are not installed yet.
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures (with the given CMake options) and builds everything.
build_all() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$build" -j"$(nproc)"
}

# The options a new build folder for the tests starts with: a unity build,
# which builds from clean in about half the time, no benchmarks, which no
# test runs, and line tables as the only debug information (backtraces and
# sanitizer reports need no more). A sanitizer build stays one file a unit, so that a source missing
# an include its unit-mates bring still fails somewhere. Options on the command
# line come after and win; an existing build folder keeps what its cache holds.
test_defaults() {
    [ -f "$build/CMakeCache.txt" ] && return 0
    echo -DLUMARTI_BUILD_BENCH=OFF -DLUMARTI_LINE_TABLES_ONLY=ON
    case " $* " in
    *" -DLUMARTI_SANITIZE=ON "*) echo -DLUMARTI_UNITY_BUILD=OFF ;;
    *) echo -DLUMARTI_UNITY_BUILD=ON ;;
    esac
}

# The folder the build lays the program and its resource files out in.
runtime_folder() {
    local folder
    folder=$(sed -n 's/^LUMARTI_RUNTIME_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)
    echo "${folder:-$build/bin}"
}

# True when an X server answers at $DISPLAY (xdpyinfo when installed, else
# the server's socket for a local display).
display_reachable() {
    [ -n "${DISPLAY:-}" ] || return 1
    if command -v xdpyinfo >/dev/null; then
        xdpyinfo >/dev/null 2>&1
        return
    fi
    case "$DISPLAY" in
    :*) [ -S "/tmp/.X11-unix/X$(echo "${DISPLAY#:}" | cut -d. -f1)" ] ;;
    *) return 0 ;; # a remote display: let the program try it
    esac
}

# The tracked C++ sources and headers, NUL-separated, relative to the root.
tracked_cpp_files() {
    git -C "$root" ls-files -z -- '*.cpp' '*.h'
}

# Exit status 77 tells CTest the check was skipped, not failed.
format_sources() {
    local check=${1:-}
    if ! command -v clang-format >/dev/null; then
        if [ "$check" = --check ]; then
            echo "clang-format is not installed; format check skipped"
            exit 77
        fi
        install_missing clang-format
    fi
    if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        echo "not a git checkout: no list of tracked files to format"
        [ "$check" = --check ] && exit 77
        exit 1
    fi
    cd "$root"
    if [ "$check" = --check ]; then
        # Names each file that differs, with the first differing lines.
        tracked_cpp_files | xargs -0 -r clang-format --dry-run --Werror
    else
        tracked_cpp_files | xargs -0 -r clang-format -i
    fi
}

command=${1:-}
[ $# -gt 0 ] && shift

cmake_args=()
program_args=()
case "$command" in
run | test)
    while [ $# -gt 0 ]; do
        case "$1" in
        -D*) cmake_args+=("$1") ;;
        --)
            [ "$command" = run ] || usage
            shift
            program_args=("$@")
            break
            ;;
        *) usage ;;
        esac
        shift
    done
    ;;
format)
    [ $# -le 1 ] && [ "${1:---check}" = --check ] || usage
    ;;
*)
    usage
    ;;
esac

case "$command" in
run)
    install_missing "${packages[@]}"
    build_all "${cmake_args[@]}"
    program=$(runtime_folder)/lumarti8
    if [ ! -x "$program" ]; then
        echo "Built everything, but $program is missing." >&2
        exit 1
    fi
    if ! display_reachable; then
        echo "No X display is reachable (DISPLAY=${DISPLAY:-unset}): the program needs one to show its window." >&2
        echo "Run it under a virtual X server instead:  xvfb-run tools/dev.sh run" >&2
        exit 1
    fi
    exec "$program" "${program_args[@]}"
    ;;
test)
    install_missing "${packages[@]}"
    defaults=$(test_defaults "${cmake_args[@]}")
    build_all $defaults "${cmake_args[@]}"
    # Of the program's own tests (tests/app/, each a program, a test and an X
    # server busy together) at most one per two processors run at once, but
    # three on any machine: more starve each other of the processor and their
    # screens lag behind what they wait for, and fewer leave a small machine
    # idle, as each keeps only about a quarter of a processor busy (it mostly
    # waits on its program; on two processors, two at once left them half
    # idle for the last third of the run). Beside them run as many other
    # tests as there are processors: those run at a lower priority
    # (tests/CMakeLists.txt), so that they take only the processor time the
    # program's tests leave while those wait. A test that hangs fails after
    # four minutes instead of holding the run for CTest's default 25.
    processors=$(nproc)
    screens=$(( processors / 2 > 3 ? processors / 2 : 3 ))
    resources="$build/test-resources.json"
    printf '{"version":{"major":1,"minor":0},"local":[{"screens":[{"id":"0","slots":%d}]}]}\n' \
        "$screens" > "$resources"
    ctest --test-dir "$build" --output-on-failure --timeout 240 -j"$((processors + screens))" \
        --resource-spec-file "$resources"
    ;;
format)
    format_sources "${1:-}"
    ;;
esac
