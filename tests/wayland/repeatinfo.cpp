// Test helper: connects to the compositor on $WAYLAND_DISPLAY and prints the
// key repeat it announces to clients, "RATE DELAY" (wl_keyboard.repeat_info:
// repeats a second, ms). Waits up to 5 s for the seat to have a keyboard.
// Exits 1 when none came. With an argument "RATE DELAY" it stays connected
// until the compositor announces that repeat (a change reaches clients
// already connected), up to the same 5 s, and prints the last it announced.
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct state {
	wl_seat* seat = nullptr;
	wl_keyboard* keyboard = nullptr;
	bool got = false;
	int rate = 0;
	int delay = 0;
};

void keymap(void*, wl_keyboard*, uint32_t, int fd, uint32_t)
{
	close(fd);
}
void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void repeatinfo(void* data, wl_keyboard*, int32_t rate, int32_t delay)
{
	state* st = static_cast<state*>(data);
	st->rate = rate;
	st->delay = delay;
	st->got = true;
}
const wl_keyboard_listener keyboard_listener = {keymap, enter, leave, key, modifiers, repeatinfo};

void capabilities(void* data, wl_seat* seat, uint32_t caps)
{
	state* st = static_cast<state*>(data);
	if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !st->keyboard) {
		st->keyboard = wl_seat_get_keyboard(seat);
		wl_keyboard_add_listener(st->keyboard, &keyboard_listener, st);
	}
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {capabilities, seat_name};

void global(
	void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
	state* st = static_cast<state*>(data);
	// repeat_info came with wl_seat version 4.
	if (!st->seat && std::strcmp(interface, wl_seat_interface.name) == 0 && version >= 4) {
		st->seat = static_cast<wl_seat*>(
			wl_registry_bind(registry, name, &wl_seat_interface, 4));
		wl_seat_add_listener(st->seat, &seat_listener, st);
	}
}
void global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

double now()
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
	int want_rate = 0;
	int want_delay = 0;
	const bool want = argc > 1 && std::sscanf(argv[1], "%d %d", &want_rate, &want_delay) == 2;
	wl_display* display = wl_display_connect(nullptr);
	if (!display) {
		std::perror("repeatinfo: can't connect");
		return 2;
	}
	state st;
	wl_registry* registry = wl_display_get_registry(display);
	wl_registry_add_listener(registry, &registry_listener, &st);
	const double deadline = now() + 5;
	const auto done = [&] {
		return st.got && (!want || (st.rate == want_rate && st.delay == want_delay));
	};
	while (!done() && now() < deadline) {
		if (wl_display_roundtrip(display) < 0)
			break;
		if (done())
			break;
		pollfd p{wl_display_get_fd(display), POLLIN, 0};
		wl_display_flush(display);
		if (poll(&p, 1, 100) > 0 && wl_display_dispatch(display) < 0)
			break;
	}
	if (st.keyboard)
		wl_keyboard_destroy(st.keyboard);
	if (st.seat)
		wl_seat_destroy(st.seat);
	wl_registry_destroy(registry);
	wl_display_disconnect(display);
	if (!st.got) {
		std::fputs("repeatinfo: no keyboard announced its repeat\n", stderr);
		return 1;
	}
	std::printf("%d %d\n", st.rate, st.delay);
	return 0;
}
