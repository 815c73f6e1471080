# shellcheck shell=bash
# Debian source packages fetched into a folder of their own: deb-src lines
# for the system's own Debian mirrors live there, so the system's apt setup
# stays as it was, and apt checks every file against the signed Sources
# index. Sourced, not run; needs nothing else.

# What private_sources sets: apt's options for the folder's lists.
source_apt=()

# private_sources FOLDER [RELEASE]: source lines for RELEASE on the mirrors
# the system reads (default: the system's own releases), their lists
# fetched, and $source_apt set for apt-get and apt-cache.
private_sources() {
    local apt=$1/apt release=${2:-}
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    # shellcheck disable=SC2016 # apt's own fields, not the shell's
    apt-get indextargets --format '$(REPO_URI) $(RELEASE)' \
            'Identifier: Packages' 'Origin: Debian' 'Component: main' | sort -u |
        while read -r uri suite; do
            # Another release: only from the archive itself, not its updates
            # or security archive.
            if [ -n "$release" ]; then
                [[ $suite == *-* ]] && continue
                suite=$release
            fi
            echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
        done | sort -u >"$apt/sources.list"
    [ -s "$apt/sources.list" ] || { echo "$0: no Debian sources in apt's lists" >&2; return 1; }
    source_apt=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                -o APT::Sandbox::User=root -qq)
    apt-get "${source_apt[@]}" update
}

# source_versions PACKAGE: the versions the lists hold, newest first.
source_versions() {
    apt-cache "${source_apt[@]}" showsrc "$1" | awk '/^Version:/ {print $2}' | sort -urV
}

# fetch_debian_source PACKAGE FOLDER FILE: PACKAGE's source, for builds whose
# compiler Debian ships no build of it for (MinGW, WebAssembly), unpacked as
# FOLDER/PACKAGE-VERSION, unless a folder holding FILE is there already.
fetch_debian_source() {
    local package=$1 deps marker=$3
    mkdir -p "$2"
    deps=$(cd "$2" && pwd)  # apt reads its list paths as absolute
    compgen -G "$deps/$package-*/$marker" >/dev/null && return 0
    echo "Fetching Debian's $package source"
    private_sources "$deps"
    local options=("${source_apt[@]}") apt=$deps/apt
    local versions version
    versions=$(source_versions "$package")
    # Newest first, whole with Debian's patches; a mirror may list a version
    # whose Debian files it no longer serves.
    for version in $versions; do
        (cd "$deps" && apt-get "${options[@]}" source "$package=$version" >/dev/null 2>&1) &&
            compgen -G "$deps/$package-*/$marker" >/dev/null && return 0
        echo "$package $version cannot be fetched whole"
    done
    # Every revision of one upstream release shares its tarball, so that one
    # stays served; its hash comes from the signed source index.
    local uri name size hash upstream
    for version in $versions; do
        read -r uri name size hash < <(apt-get "${options[@]}" source --print-uris "$package=$version" |
                                       grep "\.orig\.tar\." | tr -d "'") || continue
        upstream=${version#*:}
        upstream=${upstream%%-*}
        rm -rf "$deps/$package-$upstream" "$deps/${name:?}"
        # The index may name a suite whose pool no longer holds the tarball
        # another suite's pool still does: the same file, the same hash.
        local pool=${uri#*/pool/} base candidates=("$uri")
        pool=${pool#updates/}
        while read -r _ _ base _; do
            candidates+=("${base%/}/pool/$pool")
        done <"$apt/sources.list"
        for uri in "${candidates[@]}"; do
            /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$uri" "$deps/$name" \
                "$hash" >/dev/null 2>&1 || continue
            mkdir -p "$deps/$package-$upstream"
            tar -xf "$deps/$name" -C "$deps/$package-$upstream" --strip-components=1
            [ -f "$deps/$package-$upstream/$marker" ] || continue
            echo "$package: upstream $upstream ($name, $size bytes, $hash), without Debian's patches"
            return 0
        done
        echo "$package $version: its upstream tarball cannot be fetched either"
    done
    echo "no $package source could be fetched" >&2
    exit 1
}
