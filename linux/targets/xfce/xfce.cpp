#include "linux/targets/xfce/xfce.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kbdservice/setting.h"
#include "linux/io/dbus.h"
#include "linux/io/dbusfault.h"
#include "linux/io/dbusheader.h"
#include "linux/io/dbusio.h"
#include "linux/io/dbuswire.h"
#include "linux/session/session.h"
#include "linux/store/holds.h"
#include "linux/target.h"
#include "text/text.h"

namespace typra {

namespace {

// xfconfd's interface, as it introspects itself on the session bus.
const char* const service = "org.xfce.Xfconf";
const char* const object = "/org/xfce/Xfconf";
const char* const channel = "keyboards";

// The properties xfsettingsd reads, with the types xfconf-query gives them.
struct property {
	const char* name;
	char type;  // 'b' or 'i'
	typra::holds holds;
};
const property properties[] = {
	{"/Default/KeyRepeat", 'b', holds::on},
	{"/Default/KeyRepeat/Delay", 'i', holds::delay},
	{"/Default/KeyRepeat/Rate", 'i', holds::rate},
};
constexpr size_t count = sizeof properties / sizeof properties[0];

// SetProperty (ssv) for each property, then GetProperty (ss) for each, sent
// at once: xfconfd answers one connection's calls in order.
struct calls {
	uint8_t bodies[2 * count][160];
	dbus_call call[2 * count];
};

void build(const setting& want, calls& c)
{
	for (size_t i = 0; i < 2 * count; ++i) {
		const property& p = properties[i % count];
		const bool set = i < count;
		dbus_writer w(c.bodies[i], sizeof c.bodies[i]);
		w.string(channel);
		w.string(p.name);
		if (set) {
			const char type[] = {p.type, '\0'};
			w.signature(type);
			w.u32(value_for(p.holds, want));
		}
		c.call[i] = {dbus_method_call, service, object, service,
			set ? "SetProperty" : "GetProperty", set ? "ssv" : "ss", c.bodies[i],
			w.used()};
	}
}

// The reply to GetProperty holds what was set: a variant of the type.
bool reply_holds(
	const dbus_reply& r, const property& p, const setting& want, char* detail, size_t size)
{
	dbus_reader in(r);
	char type[4] = "";
	uint32_t v = 0;
	const bool read = strcmp(r.signature, "v") == 0 && in.signature(type, sizeof type) &&
			  type[0] == p.type && type[1] == '\0' && in.u32(v);
	const uint32_t wanted = value_for(p.holds, want);
	if (read && v == wanted)
		return true;
	text out(detail, size);
	out.add("xfconfd took it, but its channel ");
	out.add(channel);
	out.add(" holds ");
	out.add(p.name);
	if (read) {
		out.add("=");
		out.number(v);
	} else {
		out.add(" as ");
		out.add(type[0] ? type : "nothing typra reads");
	}
	out.add(", not ");
	out.number(wanted);
	return false;
}

// Each GetProperty's reply holds what was set; else why not into detail.
bool written(const bus_outcome& what, const dbus_reply* replies, const setting& want, char* detail,
	size_t size)
{
	if (what.fault != bus_fault::none) {
		bus_failed(what, "xfconf (Debian: xfconf)", "XFCE", detail, size);
		return false;
	}
	for (size_t i = 0; i < count; ++i)
		if (!reply_holds(replies[count + i], properties[i], want, detail, size))
			return false;
	return true;
}

bool apply(const session& /*s*/, const setting& want, char* detail, size_t size)
{
	calls c{};
	build(want, c);
	dbus_reply replies[2 * count];
	return written(session_bus(c.call, 2 * count, replies), replies, want, detail, size);
}

}  // namespace

bool xfconf_write(dbus_io& t, const char* address, const char* runtime_dir, int timeout_ms,
	const setting& want, char* detail, size_t size)
{
	calls c{};
	build(want, c);
	dbus_reply replies[2 * count];
	return written(
		dbus_exchange(t, address, runtime_dir, c.call, 2 * count, replies, timeout_ms),
		replies, want, detail, size);
}

namespace {

const char* const names[] = {"XFCE", nullptr};
const signs xfce = {nullptr, names, "org.xfce.SettingsDaemon", false};  // xfsettingsd

}  // namespace

const target xfce_target = {"XFCE", kind::desktop, nullptr, apply, &xfce, true};

}  // namespace typra
