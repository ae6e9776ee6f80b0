#include "linux/target.h"

#include "linux/console.h"
#include "linux/gnome.h"
#include "linux/kde.h"
#include "linux/sway.h"
#include "linux/wayland.h"
#include "linux/x11.h"

namespace typra {

const target* const targets[] = {
	&x11target,
	&gnometarget,
	&kdetarget,
	&swaytarget,
	&waylandtarget,
	&consoletarget,
};
const int ntargets = sizeof targets / sizeof targets[0];

}  // namespace typra
