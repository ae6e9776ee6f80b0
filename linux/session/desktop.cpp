#include "linux/session/desktop.h"

#include <string.h>

#include "linux/session/session.h"
#include "text/text.h"

namespace typra {

namespace {

bool listed(const char* name, const char* const* list)
{
	for (; list && *list; ++list)
		if (strcmp(name, *list) == 0)
			return true;
	return false;
}

// Which of s.known serves the Wayland socket, by its compositor: -1 for none.
int compositor_at(const session& s)
{
	for (int i = 0; s.compositor && i < s.n_known; ++i)
		if (listed(s.compositor, s.known[i]->comms))
			return i;
	return -1;
}

}  // namespace

bool serves(const session& s, const signs& d)
{
	// Only the desktops found are looked at: one, as a rule.
	for (unsigned m = s.desktops; m != 0; m &= m - 1) {
		const int i = __builtin_ctz(m);
		if (i < s.n_known && s.known[i] == &d)
			return true;
	}
	return false;
}

bool foreign_session(const session& s, char* detail, size_t size)
{
	if (s.owner < 0)
		return false;
	char number[12];
	const char* name = s.owner_name;
	if (!name) {
		text n(number, sizeof number);
		n.number(static_cast<unsigned>(s.owner));
		name = number;
	}
	text out(detail, size);
	out.add("the session belongs to ");
	out.add(name);
	out.add("; run typra as ");
	out.add(name);
	out.add(", without sudo");
	return true;
}

unsigned find_desktops(const session& s)
{
	const bool wayland = s.wayland_display != nullptr;
	if (wayland && s.compositor) {
		const int i = compositor_at(s);
		// sway is reached through SWAYSOCK alone; the unknown compositor's
		// target says so.
		if (i < 0 || (s.known[i]->sway_sock && !s.sway_sock))
			return 0;
		return 1u << i;
	}
	if (!wayland && s.leaders)
		return s.leaders;
	unsigned sway = 0;
	for (int i = 0; i < s.n_known; ++i)
		// In an X11 session a SWAYSOCK is left over from elsewhere.
		if (s.known[i]->sway_sock && s.sway_sock && (wayland || !s.display))
			sway |= 1u << i;
	const unsigned all = s.n_known >= 32 ? ~0u : (1u << s.n_known) - 1;
	const unsigned bus = wayland ? 0 : s.bus_desktops;
	if (bus == 0)
		return first_named(s, all) | sway;
	// The services on the bus; the variable only picks among several.
	if ((bus & (bus - 1)) == 0)
		return bus;
	const unsigned named = first_named(s, bus);
	return named ? named : bus;
}

unsigned first_named(const session& s, unsigned among)
{
	for (const char* p = s.current_desktop; p;) {
		const char* end = strchr(p, ':');
		const size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
		for (int i = 0; i < s.n_known; ++i) {
			if (!(among & (1u << i)))
				continue;
			for (const char* const* n = s.known[i]->names; n && *n; ++n)
				if (strlen(*n) == len && strncmp(p, *n, len) == 0)
					return 1u << i;
		}
		p = end ? end + 1 : nullptr;
	}
	return 0;
}

const signs* compositor_desktop(const session& s)
{
	const int i = compositor_at(s);
	return i < 0 ? nullptr : s.known[i];
}

}  // namespace typra
