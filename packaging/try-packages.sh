#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the packages of build/deb in a fresh Debian 12, uses, upgrades, removes and purges them, and looks what is
# left. As root. Downloads a root of its own once, into build/fresh-root.tar, and the packages that ours depend on.
# No systemd runs in there: packaging/try/systemctl stands in for it, and setpriv and prlimit for what the unit sets.
#
#   packaging/try-packages.sh         DEBIAN_MIRROR names a mirror (default: deb.debian.org), PREVIOUS_PACKAGES a folder
#                                     with the release before; without it, an older one is made of the new packages
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
base="$PWD/build/fresh-root.tar"
root="$PWD/build/fresh-root"
[ "$(id -u)" = 0 ] || { echo "$0: run this as root: it makes a root of its own" >&2; exit 2; }
ls build/deb/*.deb >/dev/null || { echo "$0: there are no packages; run packaging/build-deb.sh first" >&2; exit 2; }

. packaging/try/fresh-root.sh
step() { printf '\n== %s\n' "$*"; }
fail() { echo "$0: $*" >&2; exit 1; }
quietly() { "$@" >build/deb/last.log 2>&1 || { tail -n 40 build/deb/last.log >&2; fail "failed: $*"; }; }
sim() { inside quenxctl --backend simulator "$@"; }
files() { find "$root"/{etc,usr,var/lib,lib/,opt,srv,home} -xdev ! -path '*/dpkg/*' ! -path '*/apt/*' | sort; }
listener=
finish() {
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    [ ! -f "$root/run/daemon.pid" ] || kill "$(cat "$root/run/daemon.pid")" 2>/dev/null || true
    leave_root
}
trap finish EXIT

step "A fresh root: what a machine has before"
make_root
quietly inside apt-get install -y --no-install-recommends ipxe-qemu sblim-wbemcli systemd
mkdir "$root/packages" "$root/previous"
cp build/deb/*.deb "$root/packages"
rm -f "$root"/packages/*-dbgsym_*
# The same programs with an older version: the steps of an upgrade are what counts.
[ -z "${PREVIOUS_PACKAGES:-}" ] || cp "$PREVIOUS_PACKAGES"/*.deb "$root/previous"
for package in "$root"/packages/*.deb; do
    [ -z "${PREVIOUS_PACKAGES:-}" ] || break
    rm -rf build/deb/older
    dpkg-deb -R "$package" build/deb/older
    sed -i -E 's/^Version: .*/Version: 0.0.1/; s/\(= [0-9.]+\)/(= 0.0.1)/' build/deb/older/DEBIAN/control
    quietly dpkg-deb -b build/deb/older "$root/previous"
done
rm -rf build/deb/older
files >build/deb/before

step "Install, and look"
quietly inside sh -c 'apt-get install -y --no-install-recommends /previous/*.deb'
inside dpkg-query -W 'quenx*' 'libquenx*' 'ansible-collection-quenx*'
inside getent group quenx-admin || fail "the group is missing"
inside quenxctl --version
for page in man1/quenxctl.1 man8/quenx-cimd.8 man5/quenx-cimd.toml.5 man5/quenx-cimprovider.conf.5 man5/quenx-adapters.toml.5; do
    [ -s "$root/usr/share/man/$page.gz" ] || fail "the manual page $page is missing"
done
inside bash -c '. /usr/share/bash-completion/completions/quenxctl; complete -p quenxctl'
inside systemd-analyze verify /lib/systemd/system/quenx-cimd.service || fail "systemd does not take the unit"
cp "$root/usr/share/doc/quenx/examples/adapters.toml" "$root/etc/quenx-adapters.toml"
# A library of another build is refused by the loader, before any of its code runs.
inside sh -c 'cp -r /usr/lib/*-linux-gnu/quenx /tmp/other && sed -i "s/quenx_build_...../quenx_build_other/" /tmp/other/libQuenx_SoftwareUpdate.so'
if inside quenxctl --backend simulator --providers /tmp/other adapters >"$root/tmp/refused" 2>&1; then fail "a library of another build was loaded"; fi
grep -o 'undefined symbol: quenx_build.*' "$root/tmp/refused" || { cat "$root/tmp/refused"; fail "that was not said"; }
rm -r "$root/tmp/other"

step "Update, history"
image=/usr/lib/ipxe/qemu/efi-virtio.rom
other=/usr/lib/ipxe/qemu/efi-rtl8139.rom
sim adapters
sim install --target eth0 "$image"
sim history

step "The daemon with the rights and limits of its unit, and clients"
python3 packaging/try/notifications.py "$root/run" &
listener=$!
sed -i 's/^\[adapters\].*/&\nbackend = "simulator"/; s/^\[auth\].*/&\nmethod = "users"/' "$root/etc/quenx-cimd/quenx-cimd.toml"
inside sh -c 'echo secret | quenx-cimd passwd admin'
inside quenx-cimd --check-config
inside /usr/local/sbin/serve || { cat "$root/run/daemon.log"; fail "the daemon does not serve"; }
grep -E '^(CapBnd|NoNewPrivs)' "/proc/$(cat "$root/run/daemon.pid")/status"
inside quenxctl --server unix: install --target eth1 --force "$image"
inside wbemcli -nl -cacert /etc/quenx-cimd/cert.pem ei \
    "https://admin:secret@127.0.0.1:5989/root/cimv2:Quenx_ConcreteJob" | grep -E 'JobState|PercentComplete'
inside env QUENXCTL_USER=admin QUENXCTL_PASSWORD=secret quenxctl --server https://127.0.0.1:5989 \
    --cacert /etc/quenx-cimd/cert.pem jobs

step "Upgrade, while adapters are being written to by quenxctl and by the daemon"
sed -i 's/^write_speed = .*/write_speed = 8_000/' "$root/etc/quenx-adapters.toml"
rm -rf "$root/var/lib/quenx/adapters"
inside kill -TERM "$(cat "$root/run/daemon.pid")"
while [ -d "/proc/$(cat "$root/run/daemon.pid")" ]; do sleep 0.1; done
inside /usr/local/sbin/serve
sim install --target eth0 --force "$image" >"$root/local.log" 2>&1 &
local_update=$!
inside quenxctl --server unix: install --target eth2 --force "$other" >"$root/remote.log" 2>&1 || true &
sleep 2
mkdir -p "$root/run/systemd/system"
path=/usr/local/sbin:/usr/sbin:/usr/bin:/sbin:/bin # with the one that stands in for systemctl
old="$(cat "$root/run/daemon.pid")"
inside env QUENX_UPGRADE_WAIT=3 QUENX_BACKEND=simulator apt-get -o DPkg::Path="$path" install -y --no-install-recommends \
    $(cd "$root" && ls packages/*.deb | sed 's|^|/|') >build/deb/upgrade.log 2>&1 || { cat build/deb/upgrade.log; fail "the upgrade failed"; }
grep '^quenx-cimd:' build/deb/upgrade.log
grep -q 'Waiting for the update of eth2 ' build/deb/upgrade.log || fail "the upgrade does not name the adapter"
grep -q 'keeps running' build/deb/upgrade.log || fail "the upgrade does not say that it left the daemon alone"
kill -0 "$local_update" || fail "the local update ended before the upgrade did, so nothing was shown"
[ -d "/proc/$old" ] || fail "the old daemon ended before the upgrade did, so nothing was shown"
wait "$local_update" || { cat "$root/local.log"; fail "the local update did not survive the upgrade"; }
tail -n 2 "$root/local.log"
for _ in $(seq 900); do
    [ "$(cat "$root/run/daemon.pid")" = "$old" ] || break
    sleep 0.1
done
[ "$(cat "$root/run/daemon.pid")" != "$old" ] || fail "the daemon did not restart after the flash"
sim history | head -n 3
[ "$(sim history | head -n 3 | grep -c ' active ')" = 2 ] || fail "an update was lost"
inside dpkg-query -W 'quenx*' 'libquenx*'

step "The same version again: the daemon is idle, and restarts at once"
old="$(cat "$root/run/daemon.pid")"
quietly inside apt-get -o DPkg::Path="$path" install -y --reinstall --no-install-recommends \
    "$(cd "$root" && ls packages/quenx-cimd_*.deb | sed 's|^|/|')"
for _ in $(seq 100); do
    [ "$(cat "$root/run/daemon.pid")" = "$old" ] || break
    sleep 0.1
done
[ "$(cat "$root/run/daemon.pid")" != "$old" ] || fail "the daemon did not restart"
inside kill -TERM "$(cat "$root/run/daemon.pid")"
rm -r "$root/run/systemd"

step "Remove and purge"
quietly inside apt-get remove -y 'quenx*' 'libquenx*' 'ansible-collection-quenx*'
[ -f "$root/etc/quenx/policy.toml" ] && [ -f "$root/etc/quenx-cimd/users" ] || fail "remove took the configuration"
inside apt-get purge -y 'quenx*' 'libquenx*' >build/deb/purge.log 2>&1 || { cat build/deb/purge.log; fail "the purge failed"; }
grep 'history' build/deb/purge.log || fail "the purge does not say that the history stays"
quietly inside apt-get autoremove -y --purge # what was installed for ours alone
files >build/deb/after
left="$(comm -13 build/deb/before build/deb/after | sed "s|^$root||")"
printf '%s\n' "$left"
# Groups stay, with the copy that is made of the file; what was made by hand stays; all else but the history has gone.
left="$(grep -v -E '^/etc/((g?shadow|group|passwd)-|quenx-adapters\.toml)$|^/var/lib/quenx(/adapters\.history(/.*)?)?$' <<<"$left" || true)"
[ -z "$left" ] || fail "this is left: $left"
[ -d "$root/var/lib/quenx" ] || fail "the purge took the history"
echo "Nothing is left but the history, and what was made by hand."
