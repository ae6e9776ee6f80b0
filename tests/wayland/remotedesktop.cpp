// Test helper: gives a headless mutter's seat a keyboard. Opens an
// org.gnome.Mutter.RemoteDesktop session on the session bus (waiting up to
// 5 s for mutter to own the name), taps one key, prints "ready" and keeps
// the session, which ends with this client, until standard input closes.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int call_ms = 2000;
constexpr guint key_a = 30;  // evdev KEY_A

GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
	GVariant* args, GError** error)
{
	return g_dbus_connection_call_sync(bus, "org.gnome.Mutter.RemoteDesktop", path, interface,
		method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, call_ms, nullptr, error);
}

}  // namespace

int main()
{
	GError* error = nullptr;
	GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
	if (!bus) {
		std::fprintf(stderr, "remotedesktop: %s\n", error->message);
		return 1;
	}
	GVariant* created = nullptr;
	for (int tries = 0; tries < 100 && !created; ++tries) {
		g_clear_error(&error);
		created = call(bus, "/org/gnome/Mutter/RemoteDesktop",
			"org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr, &error);
		if (!created)
			g_usleep(50000);
	}
	if (!created) {
		std::fprintf(stderr, "remotedesktop: CreateSession: %s\n", error->message);
		return 1;
	}
	const char* session = nullptr;
	g_variant_get(created, "(&o)", &session);
	const char* const face = "org.gnome.Mutter.RemoteDesktop.Session";
	GVariant* r = call(bus, session, face, "Start", nullptr, &error);
	for (int pressed = 1; r && pressed >= 0; --pressed) {
		g_variant_unref(r);
		r = call(bus, session, face, "NotifyKeyboardKeycode",
			g_variant_new("(ub)", key_a, pressed != 0), &error);
	}
	if (!r) {
		std::fprintf(stderr, "remotedesktop: %s\n", error->message);
		return 1;
	}
	g_variant_unref(r);
	std::puts("ready");
	std::fflush(stdout);
	char c;
	while (read(STDIN_FILENO, &c, 1) > 0) {
	}
	return 0;
}
