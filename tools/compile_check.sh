#!/usr/bin/env bash
# The compile checks the test run makes beside the unity build, so that a
# build made another way does not break unnoticed, without building twice:
#   tools/compile_check.sh alone BUILD_DIR C_COMPILER CXX_COMPILER BUILD_TYPE WERROR
#       compiles each source changed since the base (see below) one file a
#       unit, as the plain CMake build (-DLUMARTI_UNITY_BUILD=OFF, the
#       default) compiles it, with the given compilers: a source that lacks an
#       include its unity-build neighbours bring fails here
#   tools/compile_check.sh clang BUILD_DIR
#       compiles the libraries and the program (everything but the tests,
#       benchmarks and fuzz targets) with clang, warnings as errors, in the
#       unity build's units, the standard headers precompiled
# Both only parse and check (-fsyntax-only): the errors and almost all the
# warnings a build reports come from there (not those of the optimiser's
# passes), and code generation would be most of the time.
# Each configures a build folder of its own under BUILD_DIR/compile-check/
# (a few seconds; nothing is built in it) and runs the compile commands CMake
# lists for it through ninja, as many at once as there are processors.
#
# The base of `alone`: LUMARTI_CHECK_BASE when set (any commit git names);
# else where HEAD left main (the merge base with origin/main, or main), when
# HEAD is not on main itself; else HEAD's first parent, which for a merge
# into main is everything merged. Uncommitted and untracked sources count as
# changed. A clone too shallow to hold any of these checks only what is
# uncommitted and says so; with nothing to check, the check is skipped.
# Exit status 77 tells CTest the check was skipped (no git checkout, no
# clang), not failed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
    echo "usage: tools/compile_check.sh alone BUILD_DIR C_COMPILER CXX_COMPILER BUILD_TYPE WERROR" >&2
    echo "       tools/compile_check.sh clang BUILD_DIR" >&2
    exit 2
}

# Configures `folder` from the tree with the given CMake options, quietly
# unless it fails.
configure() {
    local folder=$1
    shift
    local log="$folder.configure.log"
    mkdir -p "$(dirname "$folder")"
    if ! cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "configuring $folder failed" >&2
        exit 1
    fi
}

# Reads compile_commands.json of `folder` and prints, for each entry whose
# file is one of the lines of `wanted` (or every entry when `wanted` is "*")
# and not compiled in one of `folder`'s subfolders named after them (or
# below one), directory, file and command separated by tabs, the command unescaped
# from JSON. CMake writes one key a line.
compile_entries() {
    local folder=$1 wanted=$2
    shift 2
    awk -v wanted="$wanted" -v folder="$folder" -v left_out="$*" '
        BEGIN {
            count = split(left_out, names, " ")
            if (wanted != "*") {
                while ((getline name < wanted) > 0)
                    keep[name] = 1
            }
        }
        function value(line) {
            sub(/^[^:]*: "/, "", line)
            sub(/",?$/, "", line)
            gsub(/\\\\/, "\001", line)
            gsub(/\\"/, "\"", line)
            gsub(/\001/, "\\", line)
            return line
        }
        /^  "directory": / { directory = value($0) }
        /^  "command": / { command = value($0) }
        function left_out_here(directory,    i) {
            for (i = 1; i <= count; i++)
                if (index(directory "/", folder "/" names[i] "/") == 1)
                    return 1
            return 0
        }
        /^  "file": / {
            file = value($0)
            if ((wanted == "*" || file in keep) && !left_out_here(directory))
                print directory "\t" file "\t" command
        }
    ' "$folder/compile_commands.json"
}

# Runs the entries read on standard input (as compile_entries prints them),
# each with -fsyntax-only in place of its object file, through a ninja file
# in `folder`; fails when one of them fails. With `precompiled` set to
# "standard", each entry first takes the standard headers most sources use
# from a precompiled header, one for each set of options the entries are
# compiled with (clang refuses a header made with other options or macros):
# parsing those headers was most of a library unit's time. Not for checking
# includes: a source that lacks one of them would pass.
check_entries() {
    local folder=$1 precompiled=${2:-}
    local count=0
    local -A header_of=()
    {
        echo "builddir = ."
        echo "rule check"
        echo "  command = cd \$dir && \$cmd"
        echo "  description = \$file"
        echo "rule precompile"
        echo "  command = \$flags -x c++-header \$in -o \$out"
        echo "  description = precompiling the standard headers (\$out)"
        local directory file command options header
        while IFS=$'\t' read -r directory file command; do
            # No object file: -o would go unused, which clang reports.
            command=$(sed -E 's/ -o [^ ]+ / /' <<<"$command")
            count=$((count + 1))
            header=""
            if [ "$precompiled" = standard ]; then
                options=${command% -c *}
                header=${header_of[$options]:-}
                if [ -z "$header" ]; then
                    header="standard${#header_of[@]}.pch"
                    header_of[$options]=$header
                    echo "build $header: precompile standard_headers.h"
                    echo "  flags = ${options//\$/\$\$}"
                fi
            fi
            echo "build check$count: check${header:+ | $header}"
            echo "  dir = ${directory//\$/\$\$}"
            echo "  file = ${file//\$/\$\$}"
            echo "  cmd = ${command//\$/\$\$} -fsyntax-only${header:+ -include-pch $folder/$header}"
        done
    } >"$folder/compile_check.ninja"
    if [ "$count" -eq 0 ]; then
        echo "no source to compile"
        return 77
    fi
    echo "compiling $count sources (syntax only)"
    ninja -C "$folder" -f compile_check.ninja -j"$(nproc)" -k 0
}

# The commit changed sources are counted from, or nothing when the history
# holds none of the candidates; says which it chose.
base_commit() {
    local head base ref
    head=$(git -C "$root" rev-parse HEAD)
    if [ -n "${LUMARTI_CHECK_BASE:-}" ]; then
        base=$(git -C "$root" rev-parse --verify -q "$LUMARTI_CHECK_BASE^{commit}") || {
            echo "LUMARTI_CHECK_BASE=$LUMARTI_CHECK_BASE names no commit" >&2
            exit 1
        }
        echo "changes since $LUMARTI_CHECK_BASE (LUMARTI_CHECK_BASE)" >&2
        echo "$base"
        return
    fi
    for ref in origin/main main; do
        base=$(git -C "$root" merge-base HEAD "$ref" 2>/dev/null) || continue
        if [ "$base" != "$head" ]; then
            echo "changes since $ref (merge base ${base:0:12})" >&2
            echo "$base"
            return
        fi
    done
    if base=$(git -C "$root" rev-parse --verify -q "HEAD^1"); then
        echo "changes since the previous commit (${base:0:12})" >&2
        echo "$base"
        return
    fi
    echo "the history holds neither main nor HEAD's parent (a shallow clone?): only uncommitted changes are checked; set LUMARTI_CHECK_BASE to a commit to check more" >&2
}

# The full paths of the sources changed since `base` (or since HEAD without
# one) and still present, one a line.
changed_sources() {
    local base=${1:-HEAD}
    {
        git -C "$root" diff --name-only --diff-filter=d "$base" --
        git -C "$root" ls-files --others --exclude-standard
    } | { grep -E '\.(c|cc|cpp|cxx)$' || true; } | sort -u | sed "s|^|$root/|"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
alone)
    [ $# -eq 5 ] || usage
    build=$1
    if ! git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        echo "not a git checkout: no history to find the changed sources in"
        exit 77
    fi
    folder="$build/compile-check/alone"
    base=$(base_commit)
    changed="$folder.changed"
    mkdir -p "$(dirname "$folder")"
    changed_sources "$base" >"$changed"
    if [ ! -s "$changed" ]; then
        echo "no source changed"
        exit 77
    fi
    configure "$folder" -DCMAKE_C_COMPILER="$2" -DCMAKE_CXX_COMPILER="$3" -DCMAKE_BUILD_TYPE="$4" \
        -DLUMARTI_WERROR="$5" -DLUMARTI_UNITY_BUILD=OFF -DLUMARTI_BUILD_TESTS=ON -DLUMARTI_BUILD_BENCH=ON
    compile_entries "$folder" "$changed" | check_entries "$folder"
    ;;
clang)
    [ $# -eq 1 ] || usage
    build=$1
    if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
        echo "clang is not installed; clang check skipped"
        exit 77
    fi
    folder="$build/compile-check/clang"
    configure "$folder" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
        -DLUMARTI_WERROR=ON -DLUMARTI_UNITY_BUILD=ON -DLUMARTI_BUILD_TESTS=OFF -DLUMARTI_BUILD_BENCH=OFF
    printf '#include <%s>\n' algorithm array bit climits cmath cstddef cstdint cstdio cstdlib cstring \
        functional initializer_list iterator limits map memory mutex new optional span string \
        string_view type_traits utility vector >"$folder/standard_headers.h"
    compile_entries "$folder" "*" tests bench fuzz | check_entries "$folder" standard
    ;;
*)
    usage
    ;;
esac
