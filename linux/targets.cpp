/*
 * Lists the targets in order, Sway's first and the console's last, and counts them.
 */
#include "linux/target.h"

#include "linux/console.h"
#include "linux/sway.h"
#include "linux/wayland.h"

namespace typra {

const target* const targets[] = {
	&swaytarget,
	&waylandtarget,
	&consoletarget,
};
const int ntargets = sizeof targets / sizeof targets[0];

}  // namespace typra
