#ifndef TYPRA_LINUX_TARGETS_SWAY_SWAY_H
#define TYPRA_LINUX_TARGETS_SWAY_SWAY_H

#include <stddef.h>
#include <stdint.h>

#include "linux/target.h"
#include "linux/targets/sway/swayio.h"

namespace typra {

// sway's commands for the setting: delay in ms, rate a second.
size_t sway_commands(const setting& want, char* out, size_t size);

// A RUN_COMMAND reply: one object per command, {"success": bool, "error": text}.
struct i3_reply {
	int commands;  // -1 when the reply isn't such an array
	int failed;
};
// Walks the reply; the first failed command's error text goes into error.
i3_reply i3_parse(const char* json, size_t len, char* error, size_t size);

// What a GET_INPUTS reply (an array of inputs) shows of the keyboards'
// repeat: sway 1.8 on gives each keyboard's repeat_delay and repeat_rate,
// 1.7 neither.
struct i3_keyboards {
	int shown;      // keyboards that show both; -1 when the reply isn't such an array
	int differ;     // of those, the ones holding another repeat than delay and rate
	char name[64];  // the first of those, with what it holds
	long delay;
	long rate;
};
i3_keyboards i3_parse_inputs(const char* json, size_t len, long delay, long rate);

// Runs the commands on $SWAYSOCK, checks that sway took every one, then
// reads back every keyboard's repeat where sway shows it.
bool sway_apply(sway_io& io, const char* path, const setting& want, char* detail, size_t size);

// sway through its IPC socket: present when SWAYSOCK is set and the Wayland
// socket, if any, isn't known to be served by another compositor.
extern const target sway_target;

}  // namespace typra

#endif
