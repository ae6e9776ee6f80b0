#include "linux/targets/mate/mate.h"

#include "linux/session/session.h"
#include "linux/store/dconf.h"
#include "linux/store/holds.h"
#include "linux/target.h"

namespace typra {

namespace {

// MATE's delay is signed and its rate is in repeats a second.
const dconf_spec keys[] = {
	{"repeat", 'b', holds::on},
	{"delay", 'i', holds::delay},
	{"rate", 'i', holds::rate},
};

const char* const names[] = {"MATE", nullptr};
const signs mate = {nullptr, names, "org.mate.SettingsDaemon", false};  // mate-settings-daemon

}  // namespace

const dconf_schema mate_schema = {
	"/org/mate/desktop/peripherals/keyboard/", keys, sizeof keys / sizeof keys[0], "MATE"};

const target mate_target = {
	"MATE", kind::desktop, nullptr, dconf_target_apply<mate_schema>, &mate, true};

}  // namespace typra
