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
