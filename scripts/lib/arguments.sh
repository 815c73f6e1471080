# shellcheck shell=bash
# The one argument check of the scripts, and the one way they say a tool
# is missing. Sourced, not run; needs nothing else.

# expect_arguments "WORD... [OPTIONAL]... [MORE...]" ARG...: a usage line
# naming the WORDs and exit 2 unless there is an ARG for each WORD, at most
# one more for each [OPTIONAL], and any number more after a [WORD...].
expect_arguments() {
    local words=() word least=0 most=0
    read -ra words <<<"$1"
    shift
    for word in "${words[@]}"; do
        case $word in
            \[*...\]) most=-1 ;;
            \[*\]) [ "$most" -lt 0 ] || most=$((most + 1)) ;;
            *) least=$((least + 1)); [ "$most" -lt 0 ] || most=$((most + 1)) ;;
        esac
    done
    [ $# -ge "$least" ] && { [ "$most" -lt 0 ] || [ $# -le "$most" ]; } ||
        { echo "usage: $0 ${words[*]}" >&2; exit 2; }
}

# need_tools DEBIAN_PACKAGES TOOL...: exits 1 naming the first one missing.
need_tools() {
    local packages=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            { echo "FAIL: $tool is missing (Debian: $packages)"; exit 1; }
    done
}
