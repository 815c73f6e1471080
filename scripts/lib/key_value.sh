# shellcheck shell=bash
# The one reader of the key=value lines that tools print (the recording
# matcher, for one). Sourced, not run; needs nothing else.

# value_of KEY LINE: the value of KEY=VALUE in LINE, up to the next space;
# nothing, and 1, when LINE has no such key.
value_of() {
    local words=() word
    read -ra words <<<"$2"
    for word in "${words[@]}"; do
        [[ $word == "$1="* ]] && { echo "${word#"$1="}"; return 0; }
    done
    return 1
}
