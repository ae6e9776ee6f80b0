/*
 * Serves as the fallback target for Wayland sessions: it is present whenever WAYLAND_DISPLAY is
 * known, and its apply always fails with an explanation. The explanation comes from
 * unknown_compositor, which picks one of three texts: sway without its socket, a compositor known
 * by name, or none found.
 */
#include "linux/targets/wayland/wayland.h"

#include <string.h>

#include "kbdservice/setting.h"
#include "linux/session/compositor.h"
#include "linux/session/desktop.h"
#include "linux/session/session.h"
#include "linux/target.h"
#include "text/text.h"

namespace typra {

namespace {

// Compositors with nothing typra could set while they run, and the truth
// about each.
struct known {
	// Matched whole and case-sensitively against the session's compositor name.
	const char* comm;
	const char* truth;
};
const known compositors[] = {
	{"weston", "it reads [keyboard] repeat-rate and repeat-delay from weston.ini only when it "
		   "starts"},
	{"cage", "it has no repeat setting"},
};

bool wayland_present(const session& s)
{
	return s.wayland_display != nullptr;
}

bool wayland_apply(const session& s, const setting& /*want*/, char* detail, size_t size)
{
	unknown_compositor(s, s.compositor ? 0 : s.compositor_error, detail, size);
	return false;
}

}  // namespace

size_t unknown_compositor(const session& s, int error, char* detail, size_t size)
{
	// Leaves detail untouched, as there is no room even for a terminator.
	if (size == 0)
		return 0;
	text out(detail, size);
	const signs* served = compositor_desktop(s);
	// Tested before the plain name, because sway has a name too and would otherwise get the
	// general advice below.
	if (served && served->sway_sock) {
		out.add("the compositor is sway but SWAYSOCK is not set; run typra in sway's "
			"session");
	} else if (s.compositor) {
		out.add("the compositor is ");
		out.add(s.compositor);
		// Stands when no row matches, as for hyprland.
		const char* truth = "typra can't set its repeat: use its own settings";
		for (const known& k : compositors)
			if (strcmp(s.compositor, k.comm) == 0)
				truth = k.truth;
		out.add("; ");
		out.add(truth);
	} else {
		out.add("can't tell which compositor serves WAYLAND_DISPLAY ");
		out.add(s.wayland_display ? s.wayland_display : "");
		if (error != 0) {
			out.add(" (");
			out.add(why_no_compositor(error));
			out.add(")");
		}
		out.add("; typra can't set its repeat");
	}
	return out.used();
}

const target wayland_target = {"Wayland", kind::fallback, wayland_present, wayland_apply};

}  // namespace typra
