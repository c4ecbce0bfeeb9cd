#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The install tree: `cmake --install` into an empty prefix gives the programs, the manual page
# (free of warnings), the completions of bash, zsh and fish (bash's registered for larkbell),
# valid AppStream metainfo and desktop entry, the icons, no path of the source or build folder
# in a binary; the installed program runs; uninstalling leaves the prefix empty.
# usage: install_tree_test.sh SOURCE_DIR BUILD_DIR [check-paths|keep-paths]
set -euo pipefail
source_dir=$1
build_dir=$2
paths=${3:-check-paths}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$HOME"
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

# A manifest of its own, so that the build folder's (of a `make install`) stays as it was.
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log"
mv "$build_dir/install_manifest.txt" "$work/manifest.txt"

for file in bin/larkbell libexec/larkbell-window share/man/man1/larkbell.1 \
    share/bash-completion/completions/larkbell share/zsh/site-functions/_larkbell \
    share/fish/vendor_completions.d/larkbell.fish \
    share/metainfo/org.rorivivaviz.Larkbell.metainfo.xml share/applications/larkbell.desktop \
    share/icons/hicolor/scalable/apps/larkbell.svg share/larkbell/newmail.wav; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/larkbell.png
    [ -f "$png" ] || fail "no ${size}px icon"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "the ${size}px icon is $(file -b "$png")"
done

warnings=$(man --warnings -l "$prefix/share/man/man1/larkbell.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
man -l "$prefix/share/man/man1/larkbell.1" 2>/dev/null | grep -q -- "--check" || fail "the manual page lacks --check"

registered=$(bash -c 'source /usr/share/bash-completion/bash_completion
    source "$1"; complete -p larkbell' _ "$prefix/share/bash-completion/completions/larkbell")
[ "$registered" = "complete -F _larkbell larkbell" ] || fail "bash completion: $registered"
completed=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    COMP_WORDS=(larkbell --config get POP Serv); COMP_CWORD=4; COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}; _larkbell; echo "${COMPREPLY[*]}"' _ \
    "$prefix/share/bash-completion/completions/larkbell")
[ "$completed" = 'Server\ Name' ] || fail "bash completes \"POP Serv\" as: $completed"
zsh -n "$prefix/share/zsh/site-functions/_larkbell" || fail "zsh completion does not parse"
fish -n "$prefix/share/fish/vendor_completions.d/larkbell.fish" || fail "fish completion does not parse"
names=$(fish -c 'source $argv[1]; complete -C "larkbell --config get POP Serv"' \
    "$prefix/share/fish/vendor_completions.d/larkbell.fish")
[ "$names" = "Server Name" ] || fail "fish completes \"POP Serv\" as: $names"

appstreamcli validate --no-net "$prefix/share/metainfo/org.rorivivaviz.Larkbell.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || fail "metainfo: $(cat "$work/appstream.log")"
desktop-file-validate "$prefix/share/applications/larkbell.desktop" || fail "desktop entry"

version=$("$prefix/bin/larkbell" --version) || fail "the installed larkbell --version"
echo "$version" | grep -q "Larkbell" || fail "--version says: $version"

if [ "$paths" = check-paths ]; then
    for binary in "$prefix"/bin/* "$prefix"/libexec/*; do
        for folder in "$(realpath "$source_dir")" "$(realpath "$build_dir")"; do
            if grep -q -F "$folder" "$binary"; then
                fail "$(basename "$binary") holds the path $folder"
            fi
        done
    done
fi

cmake -DMANIFEST="$work/manifest.txt" -DPREFIX="$prefix" -P "$source_dir/cmake/Uninstall.cmake" \
    >"$work/uninstall.log"
left=$(cd "$prefix" && find . -mindepth 1)
[ -z "$left" ] || fail "left after uninstall: $left"
echo "install tree: every file in place, uninstall left the prefix empty"
