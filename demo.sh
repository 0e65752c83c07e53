#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds, and updates the firmware of a simulated Ethernet adapter with a real option-ROM
# image. Asks nothing, needs root or sudo only for missing packages, and starts afresh each time. All it writes, apart
# from packages, is in build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

say() { printf '\n== %s\n' "$*"; }
# Prints words so that they can be pasted: in quotes where the shell would take them apart.
quoted() {
    local word line=
    for word in "$@"; do
        [[ "$word" =~ ^[A-Za-z0-9_./:=@%+,-]+$ ]] || word="${word@Q}"
        line+="${line:+ }$word"
    done
    printf '%s' "$line"
}
# Prints the command as a person would type it, then runs it.
show() {
    printf '\n$ %s\n' "$(quoted "$@")"
    "$@"
}
# The same, without the properties that have no value.
show_values() {
    printf '\n$ %s\n' "$(quoted "$@") | grep -v '=$'"
    "$@" | grep -v '=$'
}

# What is printed to be pasted runs in the shell of the caller, perhaps with a proxy.
callers_proxy="${https_proxy:-}${HTTPS_PROXY:-}${all_proxy:-}${ALL_PROXY:-}"
packaging/install-packages.sh build run
. tools/environment.sh # a proxy was for the packages

# The build is the one that test.sh uses. Without the packages for tests it has none yet.
say "Building (build/release)"
untested=()
packaging/install-packages.sh --check test || untested=(-DBUILD_TESTING=OFF -DQUENX_BENCH=OFF)
cmake --preset release "${untested[@]}" >/dev/null
cmake --build --preset release -j "$(nproc)" --target quenxctl quenx-cimd Quenx_SoftwareUpdate Quenx_SoftwareInventory

# Whoever started the object manager of an earlier demo by hand keeps it, its certificate and its adapters.
number=1
mkdir -p build/demo/1
until flock -n "build/demo/$number/lock" true; do
    number=$((number + 1))
    mkdir -p "build/demo/$number"
done
scratch="$PWD/build/demo/$number"
rm -rf "$scratch"
mkdir -p "$scratch/firmware"
cp packaging/adapters.toml "$scratch/adapters.toml"
cp /usr/lib/ipxe/qemu/efi-virtio.rom /usr/lib/ipxe/qemu/efi-rtl8139.rom "$scratch/firmware/"
printf 'FWFilePath=%s\n' "$scratch/firmware" >"$scratch/provider.conf"
# Whom the machine lets install is not for simulated adapters. A policy that others can change would be refused.
mkdir -p "$scratch/policy"
printf 'administrators = ["%s", "demo"]\n' "$(id -un)" >"$scratch/policy/policy.toml"
chmod go-w "$scratch/policy" "$scratch/policy/policy.toml"

quenxctl="$PWD/build/release/bin/quenxctl"
options=(--adapters "$scratch/adapters.toml" --config "$scratch/provider.conf" --policy "$scratch/policy/policy.toml")

say "The simulated adapters ($scratch/adapters.toml), and the firmware on them"
show "$quenxctl" "${options[@]}" adapters

say "The images that the inventory found in $scratch/firmware, and what is installed"
show "$quenxctl" "${options[@]}" identities

say "Can the image be installed on eth0? A check changes nothing"
show "$quenxctl" "${options[@]}" check --target eth0 "$scratch/firmware/efi-virtio.rom"

say "The update, by the path of the image"
show "$quenxctl" "${options[@]}" install --target eth0 "$scratch/firmware/efi-virtio.rom"

say "The update of the second port, by the image's identity in the inventory"
identity="$("$quenxctl" "${options[@]}" identities | awk '/firmware\/efi-virtio\.rom/ { print $1 }')"
show "$quenxctl" "${options[@]}" install --target eth1 --identity "$identity"

say "Read back: eth0 and eth1 have the new version"
show "$quenxctl" "${options[@]}" adapters

say "An image for another card is refused, with both ids (exit status 1)"
show "$quenxctl" "${options[@]}" install --target eth0 "$scratch/firmware/efi-rtl8139.rom" || true

say "The embedded object manager, on a free port, with a user of its own"
daemon="$PWD/build/release/bin/quenx-cimd"
cat >"$scratch/quenx-cimd.toml" <<EOF
[listen]
https_port = 0
socket = ""
[tls]
certificate = "$scratch/cert.pem"
key = "$scratch/key.pem"
generate = true
[auth]
method = "users"
users_file = "$scratch/users"
[providers]
configuration = "$scratch/provider.conf"
policy = "$scratch/policy/policy.toml"
[adapters]
description = "$scratch/adapters.toml"
state = "$scratch/adapters.state"
[daemon]
lock_file = "$scratch/lock"
EOF
echo demo | "$daemon" --config "$scratch/quenx-cimd.toml" passwd demo
printf '\n$ %s\n' "$(quoted "$daemon" --config "$scratch/quenx-cimd.toml")"
"$daemon" --config "$scratch/quenx-cimd.toml" >"$scratch/daemon.log" 2>&1 &
daemon_id=$!
trap 'kill "$daemon_id" 2>/dev/null || true' EXIT
port=
for _ in $(seq 300); do
    port="$(sed -n 's|.*https://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$scratch/daemon.log")"
    [ -z "$port" ] || break
    kill -0 "$daemon_id" || break
    sleep 0.1
done
cat "$scratch/daemon.log"
[ -n "$port" ]
# The next start, by hand, has the same port.
sed -i "s/^https_port = 0$/https_port = $port/" "$scratch/quenx-cimd.toml"
remote=("$quenxctl" --server "https://127.0.0.1:$port" --cacert "$scratch/cert.pem")

say "quenxctl works on the server too: it starts an update and follows the job"
export QUENXCTL_USER=demo QUENXCTL_PASSWORD=demo
show "${remote[@]}" install --target eth0 --force "$scratch/firmware/efi-virtio.rom"

say "A client that knows nothing of this project reads the service and the job"
model="https://demo:demo@127.0.0.1:$port/root/cimv2"
show_values wbemcli -nl -cacert "$scratch/cert.pem" ei "$model:Quenx_SoftwareInstallationService"
show_values wbemcli -nl -cacert "$scratch/cert.pem" ei "$model:Quenx_ConcreteJob"

say "Done; the object manager is stopped. Go on without it, from any folder:"
cat <<EOF
  $(quoted "$quenxctl" "${options[@]}" instances Quenx_EthernetPort)
  $(quoted "$quenxctl" "${options[@]}" --help)
EOF
say "Or start it again (Ctrl-C stops it) and ask it from another terminal:"
cat <<EOF
  $(quoted "$daemon" --config "$scratch/quenx-cimd.toml")

  export QUENXCTL_USER=demo QUENXCTL_PASSWORD=demo${callers_proxy:+ no_proxy=127.0.0.1}
  $(quoted wbemcli -nl -cacert "$scratch/cert.pem" ei "$model:Quenx_SoftwareInstallationService")
  $(quoted wbemcli -nl -cacert "$scratch/cert.pem" ei "$model:Quenx_EthernetPort")
  $(quoted "${remote[@]}" install --target eth1 --force "$scratch/firmware/efi-virtio.rom")
  $(quoted "${remote[@]}" jobs)
EOF
