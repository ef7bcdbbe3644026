#!/usr/bin/env bash
# Checks what installs and what the Debian packages hold. First the systemd unit as `cmake --install` leaves it
# under /usr, /usr/local (both staged under a DESTDIR) and a home prefix: where it goes, that it names the
# installed tarnwickd, and systemd-analyze's verdict where systemd-analyze is installed. Then, where dpkg-deb is
# installed, the packages tarnwickd and tarnwick: the files each must hold and must not, their dependencies, and
# lintian's verdict where lintian is installed.
# Usage: check-package.sh <build dir> <1 when the build has the window>
set -euo pipefail
build=$(cd "$1" && pwd)
with_window=${2:-0}
failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# --- The systemd unit of an install ---
stage=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT
# check_install <prefix> <DESTDIR or empty> <where the unit belongs, under the prefix>
check_install() {
    local prefix=$1 destdir=$2 unit_dir=$3
    local log=$stage/install.log
    if ! DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$log" 2>&1; then
        cat "$log"
        fail "cmake --install --prefix $prefix failed"
        return
    fi
    local exe=$prefix/bin/tarnwickd
    local unit=$destdir$prefix/$unit_dir/tarnwickd.service
    local units
    units=$(find "$destdir$prefix" -name tarnwickd.service 2>/dev/null || true)
    if [ "$units" != "$unit" ]; then
        fail "under $prefix the unit must be $unit alone; installed: ${units:-none}"
        return
    fi
    if grep -n '@[A-Za-z_]*@' "$unit"; then
        fail "the unit installed under $prefix was not filled in"
    fi
    if ! grep -qxF "ExecStart=$exe" "$unit"; then
        fail "the unit installed under $prefix does not start $exe: $(grep '^ExecStart=' "$unit" || echo 'no ExecStart')"
    fi
    if command -v systemd-analyze >/dev/null 2>&1; then
        # Under a DESTDIR the program is not yet where the unit names it: verify a copy that names where it is.
        mkdir -p "$stage/verify"
        sed "s|^\(Exec[A-Za-z]*=\)$exe\b|\1$destdir$exe|" "$unit" >"$stage/verify/tarnwickd.service"
        systemd-analyze --man=no verify "$stage/verify/tarnwickd.service" ||
            fail "systemd-analyze rejects the unit installed under $prefix"
    fi
}
check_install /usr "$stage/usr-root" lib/systemd/system
check_install /usr/local "$stage/local-root" lib/systemd/system
# systemd looks for no system unit under a home prefix, but for user units in ~/.local/share/systemd/user.
check_install "$stage/home/.local" "" share/systemd/user
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "systemd-analyze is not installed: the units were checked for their ExecStart line only"
fi

# --- The Debian packages ---
if ! command -v dpkg-deb >/dev/null 2>&1 || ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
    echo "dpkg-deb or dpkg-shlibdeps is not installed: the packages are not checked"
    [ $failures -eq 0 ] || exit 1
    exit 77
fi

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >"$build/cpack.log" 2>&1) || {
    cat "$build/cpack.log"
    exit 1
}

# open_package <name>: sets deb and contents for the expect and refuse checks below.
deb=
contents=
open_package() {
    deb=$(ls "$build"/packages/"$1"_*.deb 2>/dev/null || true)
    if [ -z "$deb" ]; then
        fail "no package $1 was built"
        contents=
        return 1
    fi
    echo "Built $deb"
    # Each line: mode, owner, size, date, time, path (which may hold blanks).
    contents=$(dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|')
}
expect() {
    grep -qxF "$1" <<<"$contents" || fail "missing from $(basename "$deb"): $1"
}
refuse() {
    if grep -q -- "$1" <<<"$contents"; then
        fail "must not be in $(basename "$deb"): $(grep -- "$1" <<<"$contents" | head -n1)"
    fi
}
package_file() {
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ".$1"
}
lint() {
    if command -v lintian >/dev/null 2>&1; then
        # Errors and warnings fail the check.
        lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian finds fault with $(basename "$deb")"
    fi
}

if open_package tarnwickd; then
    expect /usr/bin/tarnwickd
    expect /usr/lib/systemd/system/tarnwickd.service
    expect /usr/share/man/man8/tarnwickd.8.gz
    expect "/usr/share/tarnwick/PC RivOdoz Help.rtf"
    expect /usr/share/doc/tarnwickd/copyright
    expect /usr/share/doc/tarnwickd/changelog.gz
    refuse '^/usr/bin/tarnwick$'
    refuse '^/usr/share/applications'
    refuse skirmora
    refuse '^/usr/include'
    refuse '/test_'
    if package_file /usr/lib/systemd/system/tarnwickd.service | grep -n '@[A-Za-z_]*@'; then
        fail "the packaged unit was not filled in"
    fi
    package_file /usr/lib/systemd/system/tarnwickd.service | grep -qxF 'ExecStart=/usr/bin/tarnwickd' ||
        fail "the packaged unit does not start /usr/bin/tarnwickd"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "tarnwickd Depends: $depends"
    grep -q libc6 <<<"$depends" || fail "tarnwickd's dependencies lack libc6"
    # A server host installs no Qt.
    if grep -qi qt <<<"$depends"; then
        fail "tarnwickd depends on Qt"
    fi
    lint
fi

if [ "$with_window" = 1 ] && open_package tarnwick; then
    expect /usr/bin/tarnwick
    expect /usr/share/applications/tarnwick.desktop
    for size in 16 32 48; do
        expect "/usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png"
    done
    expect /usr/share/doc/tarnwick/copyright
    expect /usr/share/doc/tarnwick/changelog.gz
    expect /usr/share/man/man6/tarnwick.6.gz
    refuse tarnwickd
    refuse skirmora
    refuse '^/usr/include'
    refuse '/test_'
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "tarnwick Depends: $depends"
    for lib in libc6 libqt6widgets6 tarnwickd; do
        grep -q "$lib" <<<"$depends" || fail "tarnwick's dependencies lack $lib"
    done
    # The desktop entry starts the program in the user's data directory.
    package_file /usr/share/applications/tarnwick.desktop | grep -qx 'Exec=tarnwick --user-dir' ||
        fail "the desktop entry does not start Tarnwick in the user's data directory"
    lint
fi
command -v lintian >/dev/null 2>&1 || echo "lintian is not installed: its check is left out"

if [ $failures -ne 0 ]; then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "Package checks passed"
