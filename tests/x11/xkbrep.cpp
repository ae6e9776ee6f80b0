// Reads or sets the XKB repeat of every keyboard on $DISPLAY's core
// keyboard: its master and each slave keyboard attached to it.
//   xkbrep get                        one line a keyboard: DELAY INTERVAL on|off NAME
//   xkbrep set DELAY INTERVAL on|off  sets each of them
// Exit 0, or 1 with the reason on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a struct member `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

struct keyboard {
	xcb_input_device_id_t id;
	std::string name;
};

int fail(const char* why)
{
	std::fprintf(stderr, "xkbrep: %s\n", why);
	return 1;
}

// The core keyboard (the client's master keyboard) first, then its slaves.
std::vector<keyboard> keyboards(xcb_connection_t* c)
{
	std::vector<keyboard> found;
	xcb_input_xi_query_version_reply_t* v =
		xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr);
	if (!v)
		return found;
	std::free(v);
	xcb_input_xi_query_device_reply_t* r = xcb_input_xi_query_device_reply(
		c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr);
	if (!r)
		return found;
	xcb_input_device_id_t master = 0;
	for (int pass = 0; pass < 2; ++pass) {
		for (auto it = xcb_input_xi_query_device_infos_iterator(r); it.rem;
			xcb_input_xi_device_info_next(&it)) {
			const xcb_input_xi_device_info_t* d = it.data;
			const bool take =
				pass == 0 ? d->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD &&
						    master == 0
					  : d->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD &&
						    d->attachment == master;
			if (!take)
				continue;
			if (pass == 0)
				master = d->deviceid;
			found.push_back({d->deviceid,
				std::string(xcb_input_xi_device_info_name(d),
					static_cast<size_t>(
						xcb_input_xi_device_info_name_length(d)))});
		}
	}
	std::free(r);
	return found;
}

}  // namespace

int main(int argc, char** argv)
{
	const bool get = argc == 2 && std::strcmp(argv[1], "get") == 0;
	const bool set = argc == 5 && std::strcmp(argv[1], "set") == 0;
	if (!get && !set)
		return fail("usage: xkbrep get | xkbrep set DELAY INTERVAL on|off");
	xcb_connection_t* c = xcb_connect(nullptr, nullptr);
	if (xcb_connection_has_error(c))
		return fail("can't connect to $DISPLAY");
	xcb_xkb_use_extension_reply_t* use =
		xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr);
	if (!use || !use->supported)
		return fail("no XKB");
	std::free(use);
	const std::vector<keyboard> all = keyboards(c);
	if (all.empty())
		return fail("no core keyboard (XInput 2)");
	int status = 0;
	for (const keyboard& k : all) {
		if (set) {
			const bool on = std::strcmp(argv[4], "on") == 0;
			const uint8_t per_key[32] = {};
			const xcb_void_cookie_t done = xcb_xkb_set_controls_checked(c, k.id, 0, 0,
				0, 0, 0, 0, 0, 0, 0, 0, 0, XCB_XKB_BOOL_CTRL_REPEAT_KEYS,
				on ? XCB_XKB_BOOL_CTRL_REPEAT_KEYS : 0,
				XCB_XKB_BOOL_CTRL_REPEAT_KEYS | XCB_XKB_CONTROL_CONTROLS_ENABLED,
				static_cast<uint16_t>(std::atoi(argv[2])),
				static_cast<uint16_t>(std::atoi(argv[3])), 0, 0, 0, 0, 0, 0, 0, 0,
				0, 0, 0, 0, per_key);
			xcb_generic_error_t* e = xcb_request_check(c, done);
			if (e) {
				std::free(e);
				status = fail(("can't set " + k.name).c_str());
			}
			continue;
		}
		xcb_xkb_get_controls_reply_t* r =
			xcb_xkb_get_controls_reply(c, xcb_xkb_get_controls(c, k.id), nullptr);
		if (!r) {
			status = fail(("can't read " + k.name).c_str());
			continue;
		}
		std::printf("%u %u %s %s\n", r->repeatDelay, r->repeatInterval,
			r->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS ? "on" : "off",
			k.name.c_str());
		std::free(r);
	}
	xcb_disconnect(c);
	return status;
}
