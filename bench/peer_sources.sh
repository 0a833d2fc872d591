#!/usr/bin/env bash
# Fetches the Debian sources of benchmark peers into DIR/<package> (unpacked
# upstream tarball), for building them with the cross compiler as the player
# is built. A private apt configuration under DIR names the deb-src archive:
# nothing on the system changes. Used by scripts/bench.sh; never committed.
#   bench/peer_sources.sh DIR PACKAGE...
set -eu
dir=$1
shift
mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache" "$dir/download"
dir=$(cd "$dir" && pwd)
printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    >"$dir/apt/peers.sources"
: >"$dir/apt/none.list"
apt_private=(-q -o "Dir::Etc::SourceList=$dir/apt/none.list" -o "Dir::Etc::SourceParts=$dir/apt"
             -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache")
fetched=0
for package in "$@"; do
    [ -d "$dir/$package" ] && continue
    if [ $fetched -eq 0 ]; then
        apt-get "${apt_private[@]}" update >/dev/null
        fetched=1
    fi
    (cd "$dir/download" && apt-get "${apt_private[@]}" source --download-only "$package" >/dev/null 2>&1)
    tarball=$(ls "$dir/download/${package}"_*.orig.tar.* | head -n 1)
    mkdir -p "$dir/$package.part"
    tar -xf "$tarball" -C "$dir/$package.part" --strip-components=1
    mv "$dir/$package.part" "$dir/$package"
done
