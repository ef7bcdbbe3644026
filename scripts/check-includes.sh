#!/usr/bin/env bash
# Checks the direction of includes between the folders of src/: every target sees all of src/, so nothing else
# stops the platform layer from including the session layer, or the core from including Qt.
# Usage: check-includes.sh [SOURCE_DIR]. Prints each offending file and line and fails when there is one.
set -euo pipefail
src="${1:-$(dirname "$0")/..}/src"

# The folders each folder may include from (its own is always allowed).
declare -A allowed=(
    [text]=""
    [platform]="text"
    [maps]="platform text"
    [rtf]="text"
    [session]="maps platform text"
    [cli]="text"
    [daemon]="cli session maps platform text"
    [ui]="text"
    [res]="ui text"
    [pages]="ui res session maps platform rtf text"
    [app]="pages ui res cli session maps platform rtf text"
)
# Folders that make up the Qt-free core and the supervisor without a display.
qt_free=" text platform maps rtf session cli daemon "
# Headers of the operating system, which only src/platform includes.
os_headers='windows\.h|winsock2?\.h|ws2tcpip\.h|shlobj\.h|shellapi\.h|aclapi\.h|sddl\.h|tlhelp32\.h|psapi\.h'
os_headers+='|io\.h|direct\.h|process\.h|unistd\.h|fcntl\.h|spawn\.h|poll\.h|pthread\.h|dirent\.h|pwd\.h|grp\.h'
os_headers+='|termios\.h|sys/[a-z_/]+\.h|linux/[a-z_/]+\.h'

status=0
fail() {
    echo "$1: $2" >&2
    status=1
}

for dir in "$src"/*/; do
    folder=$(basename "$dir")
    if [ -z "${allowed[$folder]+set}" ]; then
        fail "$dir" "folder not in the table of scripts/check-includes.sh; add it with the folders it may include"
        continue
    fi
    while IFS= read -r hit; do
        file=${hit%%:*}
        hit=${hit#*:}
        where="src/${file#"$src"/}:${hit%%:*}"
        line=${hit#*:}
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]*)[\"\>] ]] || continue
        kind=${BASH_REMATCH[1]}
        target=${BASH_REMATCH[2]}
        if [ "$kind" = '"' ]; then
            if [[ "$target" != */* ]]; then
                fail "$where" "\"$target\" names no folder; include it as \"$folder/$target\""
                continue
            fi
            top=${target%%/*}
            if [ "$top" != "$folder" ] && [[ " ${allowed[$folder]} " != *" $top "* ]]; then
                fail "$where" "src/$folder may not include from src/$top (\"$target\")"
            fi
        else
            if [[ "$qt_free" == *" $folder "* && "$target" =~ ^Q ]]; then
                fail "$where" "src/$folder is free of Qt (<$target>)"
            fi
            if [ "$folder" != platform ] && [[ "$target" =~ ^($os_headers)$ ]]; then
                fail "$where" "only src/platform includes the system's headers (<$target>)"
            fi
        fi
    done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.inc' \) -print0 |
        sort -z | xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include')
done

[ "$status" -eq 0 ] && echo "Includes follow the direction between folders."
exit "$status"
