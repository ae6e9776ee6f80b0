/*
 * Fixes the order in which choose() meets the targets, which is part of their meaning: a fallback
 * is taken only if nothing above it was, and vt_target only beside a taken target above it.
 */
#include "linux/target.h"

#include "linux/targets/cinnamon/cinnamon.h"
#include "linux/targets/console/console.h"
#include "linux/targets/gnome/gnome.h"
#include "linux/targets/kde/kde.h"
#include "linux/targets/labwc/labwc.h"
#include "linux/targets/lxde/lxde.h"
#include "linux/targets/lxqt/lxqt.h"
#include "linux/targets/mate/mate.h"
#include "linux/targets/sway/sway.h"
#include "linux/targets/wayfire/wayfire.h"
#include "linux/targets/wayland/wayland.h"
#include "linux/targets/x11/x11.h"
#include "linux/targets/xfce/xfce.h"

namespace typra {

// Arrays of chosen targets have room for max_targets, 16; these are 15.
const target* const targets[] = {
	&x11_target,
	&gnome_target,
	&phosh_target,
	&kde_target,
	&cinnamon_target,
	&mate_target,
	&xfce_target,
	&lxqt_target,
	&lxde_target,
	&sway_target,
	&labwc_target,
	&wayfire_target,
	&wayland_target,
	&vt_target,
	&console_target,
};
const int n_targets = sizeof targets / sizeof targets[0];

}  // namespace typra
