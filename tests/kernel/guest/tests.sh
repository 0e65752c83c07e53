# SPDX-License-Identifier: Apache-2.0
# Runs the tests, or those that the kernel's command line names. Each is a function whose name begins with test_, in a
# shell of its own; the first command that fails is the end of it, and then what it printed is shown.

A=0000:00:05.0 # two functions of one card
B=0000:00:05.1
C=0000:00:06.0 # a card of its own

knob() { echo "$3" >"/sys/kernel/debug/testcard/${1%.*}/$2"; } # CARD NAME VALUE
read_knob() { cat "/sys/kernel/debug/testcard/${1%.*}/$2"; }
reset_machine() {
    umount /lib/firmware 2>/dev/null
    printf '\0' >/sys/module/firmware_class/parameters/path
    for card in $A $C; do
        knob $card fail_at 4294967295
        for switch in hold fail_activation lose_interface; do knob $card $switch N; done
        knob $card most_flashing 0
        devlink dev reload pci/$card action fw_activate >/dev/null
    done
}
# Makes an image of the given version and prints its path.
image() {
    mkdir -p /tmp/images
    { echo "TESTCARD $1"; head -c 300000 /dev/urandom; } >"/tmp/images/$1.bin"
    echo "/tmp/images/$1.bin"
}
# What the kernel tells of a function: running or stored, the version's name.
version() { devlink -j dev info "pci/$1" | sed -n "s/.*\"$2\":{[^}]*\"$3\":\"\([^\"]*\)\".*/\1/p"; }
same() { [ "$1" = "$2" ] || { echo "there is \"$1\" where \"$2\" should be"; return 1; }; }
has() { case "$1" in *"$2"*) ;; *) echo "there is no \"$2\" in: $1"; return 1 ;; esac; }
fails_with() { # STATUS COMMAND...: its output follows
    wanted=$1
    shift
    status=0
    output="$("$@" 2>&1)" || status=$?
    echo "$output"
    same $status $wanted
}

row() { quenxctl adapters | grep "^$1 "; }
no_image_is_left() { same "$(find /lib/firmware/quenx /tmp/firmware/quenx -type f 2>/dev/null)" ""; }
wait_until() { # COMMAND...: the limit of the test is the only one
    until "$@"; do sleep 0.1; done
}
is_flashing() { [ "$(read_knob "$1" flashing)" = 1 ]; }
is_idle() { [ "$(read_knob "$1" flashing)" = 0 ]; }
# Begins an update that stays in its middle until let_it_end. Sets $update, the process.
begin_update() { # ADAPTER IMAGE [OPTION...]
    knob "$1" hold Y
    quenxctl install --target "$@" >/tmp/update 2>&1 &
    update=$!
    until is_flashing "$1"; do
        kill -0 $update 2>/dev/null || { cat /tmp/update; return 1; }
        sleep 0.1
    done
}
let_it_end() {
    knob "$1" hold N
    wait_until is_idle "$1"
}

test_list() {
    output="$(quenxctl adapters)"
    echo "$output"
    same "$(echo "$output" | awk '/^0000:00:0[56]/ && / yes /' | wc -l)" 3
    same "$(echo "$output" | awk '/^0000:00:0[78]/ && / no /' | wc -l)" 2
    case "$output" in *netdevsim*) return 1 ;; esac
}

test_install() {
    running="$(version $C running fw)"
    has "$(quenxctl check --target $C "$(image 2.1.0)")" "could not be checked"
    begin_update $C /tmp/images/2.1.0.bin
    wait_until grep -q ': [1-9][0-9]* %' /tmp/update
    let_it_end $C
    wait $update
    has "$(cat /tmp/update)" ": 100 %"
    cmp /tmp/images/2.1.0.bin /sys/kernel/debug/testcard/${C%.*}/content
    same "$(version $C stored fw)" 2.1.0
    same "$(version $C running fw)" "$running"
    no_image_is_left
}

test_install_of_a_component() {
    quenxctl install --types IMG_PXE --force --target $C "$(image 2.2.0)"
    same "$(version $C stored fw.undi)" 2.2.0
    [ "$(version $C stored fw)" != 2.2.0 ]
}

test_failure_in_the_middle() {
    stored="$(version $C stored fw)"
    knob $C fail_at 25
    fails_with 1 quenxctl install --target $C "$(image 2.3.0)"
    has "$output" "the flash of the test card does not answer"
    same "$(version $C stored fw)" "$stored"
    no_image_is_left
    knob $C fail_at 4294967295
    quenxctl install --target $C /tmp/images/2.3.0.bin
    same "$(version $C stored fw)" 2.3.0
}

test_unprivileged() {
    image 2.5.0
    flashes="$(read_knob $C flashes)"
    as_nobody="setpriv --reuid 65534 --regid 65534 --clear-groups"
    has "$($as_nobody quenxctl adapters)" $C
    fails_with 1 $as_nobody quenxctl install --target $C /tmp/images/2.5.0.bin
    has "$output" root
    fails_with 1 setpriv --bounding-set -net_admin quenxctl install --target $C /tmp/images/2.5.0.bin
    has "$output" CAP_NET_ADMIN
    same "$(read_knob $C flashes)" "$flashes"
}

test_two_at_once_on_one_card() {
    begin_update $A "$(image 2.6.0)"
    has "$(row $B)" " busy " # is answered from memory
    fails_with 1 quenxctl install --target $B "$(image 2.6.1)"
    has "$output" "is being written to by"
    is_flashing $A
    let_it_end $A
    wait $update
    same "$(version $B stored fw)" 2.6.0
    same "$(read_knob $A most_flashing)" 1
}

# The kernel goes on with a flash whose process is killed, and does not end the process before it is done.
test_killed_in_the_middle() {
    begin_update $C "$(image 2.7.0)"
    kill -9 $update
    is_flashing $C
    let_it_end $C
    wait $update || true
    same "$(version $C stored fw)" 2.7.0
    quenxctl adapters
    quenxctl install --target $C "$(image 2.7.1)"
    same "$(version $C stored fw)" 2.7.1
    no_image_is_left
}

test_device_removed() {
    begin_update $C "$(image 2.8.0)"
    echo 1 >/sys/bus/pci/devices/$C/remove & # waits for the flash
    let_it_end $C
    wait
    cat /tmp/update
    fails_with 4 quenxctl install --target $C "$(image 2.8.1)"
    echo 1 >/sys/bus/pci/rescan
    same "$(version $C stored fw)" 2.8.0
    has "$(row $C)" " yes "
}

is_elsewhere() { [ "$(readlink "/proc/$1/ns/net")" != "$(readlink /proc/self/ns/net)" ]; }
test_network_namespaces() {
    flashes="$(read_knob $C flashes)"
    has "$(unshare -n quenxctl adapters | grep $C)" " no "
    fails_with 1 unshare -n quenxctl install --target $C "$(image 2.9.0)"
    unshare -n sleep 1000 &
    holder=$!
    wait_until is_elsewhere $holder
    devlink dev reload pci/$C netns $holder
    fails_with 4 quenxctl install --target $C /tmp/images/2.9.0.bin
    kill $holder
    wait_until devlink dev show pci/$C
    same "$(read_knob $C flashes)" "$flashes"
}

test_folders_for_firmware() {
    mount -t tmpfs -o ro none /lib/firmware
    fails_with 1 quenxctl install --target $C "$(image 2.10.0)"
    has "$output" /lib/firmware
    mkdir -p /tmp/firmware
    printf /tmp/firmware >/sys/module/firmware_class/parameters/path
    quenxctl install --target $C /tmp/images/2.10.0.bin
    same "$(version $C stored fw)" 2.10.0
    no_image_is_left
}

# As the package's unit runs it, with all that it may not do.
start_daemon() {
    printf '[auth]\nmethod = "users"\n' >/etc/quenx-cimd/quenx-cimd.toml
    echo secret | quenx-cimd passwd somebody
    systemctl start quenx-cimd
}
ask() { # WBEMCLI'S VERB CLASS-OR-PATH [ARGUMENT]
    verb=$1 object="https://somebody:secret@127.0.0.1/root/cimv2:$2"
    shift 2
    wbemcli -cacert /etc/quenx-cimd/cert.pem $verb "$object" "$@"
}
path_of() { ask ein "$1" | sed 's/.*cimv2://' | grep "$2"; }
has_stored() { [ "$(version $1 stored fw)" = $2 ]; }
test_daemon() {
    start_daemon
    image 2.11.0
    knob $C hold Y
    answer="$(ask cm "$(path_of Quenx_SoftwareInstallationService "")" \
        "InstallFromURI.URI=\"file:///tmp/images/2.11.0.bin\",InstallOptions=5,Target=$(path_of Quenx_EthernetPort $C)")"
    has "$answer" "InstallFromURI: 4096"
    wait_until is_flashing $C
    has "$(ask ei Quenx_EthernetPort)" $B
    quenxctl --server unix: adapters
    has "$(quenxctl --server unix: jobs)" $C
    is_flashing $C
    let_it_end $C
    wait_until has_stored $C 2.11.0
    systemctl stop quenx-cimd
    same "$(version $C stored fw)" 2.11.0
    no_image_is_left
}

# The unit lets it write to little: the folder of what is sent is among that, and so is its history.
test_image_sent_to_the_daemon() {
    start_daemon
    sent="$(image 2.15.0)"
    quenxctl --server unix: install --target $C --upload "$sent"
    same "$(version $C stored fw)" 2.15.0
    cmp "$sent" /var/lib/quenx/images/*/2.15.0.bin
    systemctl stop quenx-cimd
    has "$(quenxctl history)" "quenx-cimd  2.15.0.bin"
    no_image_is_left
}

test_another_tool_on_the_card() {
    start_daemon
    quenxctl --server unix: adapters # from here on it hears of flashes
    cp "$(image 2.16.0)" /lib/firmware/other.bin
    knob $A hold Y
    devlink dev flash pci/$B file other.bin &
    wait_until is_flashing $A
    fails_with 1 quenxctl --server unix: install --target $A "$(image 2.16.1)"
    has "$output" "function $B of the card is being written to by another program"
    is_flashing $A
    let_it_end $A
    wait
    systemctl stop quenx-cimd
    same "$(version $A stored fw)" 2.16.0
    same "$(read_knob $A most_flashing)" 1
}

test_activation() {
    quenxctl install --target $A "$(image 2.12.0)"
    fails_with 7 quenxctl adapters --pending
    has "$output" $A
    quenxctl activate --target $A
    same "$(version $A running fw)" 2.12.0
    quenxctl adapters --pending
    fails_with 3 quenxctl activate --target $A
}

test_activation_that_would_cut_the_network() {
    quenxctl install --target $C "$(image 2.13.0)"
    interface="$(ls /sys/bus/pci/devices/$C/net)"
    ip link set "$interface" up
    ip addr add 192.0.2.1/24 dev "$interface"
    ip route add default via 192.0.2.2
    fails_with 1 quenxctl activate --target $C
    has "$output" "$interface"
    [ "$(version $C running fw)" != 2.13.0 ]
    # It comes back as a new one, which somebody has to bring up.
    while sleep 1; do ip link set "$interface" up; done 2>/dev/null &
    quenxctl activate --disrupt --target $C
    kill $!
    same "$(version $C running fw)" 2.13.0
}

test_activation_that_fails() {
    quenxctl install --target $C "$(image 2.14.0)"
    knob $C fail_activation Y
    fails_with 1 quenxctl activate --target $C
    has "$output" "the test card does not start its new firmware"
    knob $C fail_activation N
    devlink dev reload pci/$C # brings the interface back
    knob $C lose_interface Y
    fails_with 5 quenxctl activate --target $C
    has "$output" "$C has no network interface"
    knob $C lose_interface N
    devlink dev reload pci/$C
}

if [ $# = 1 ]; then
    set -e
    test_$1
    exit
fi
chosen="$(sed -n 's/.* tests=\([^ ]*\).*/\1/p' /proc/cmdline | tr , ' ')"
[ -n "$chosen" ] || chosen="$(sed -n 's/^test_\([a-z0-9_]*\)() {$/\1/p' "$0")"
end="all passed"
for name in $chosen; do
    reset_machine
    # A test that hangs is not the end of the others.
    if timeout 600 sh "$0" "$name" >/tmp/output 2>&1; then
        echo "ok $name"
    else
        echo "not ok $name: $(tail -n 1 /tmp/output)"
        sed 's/^/    /' /tmp/output
        end="not all passed"
    fi
done
echo "end: $end"
