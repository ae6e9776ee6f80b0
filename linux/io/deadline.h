#ifndef TYPRA_LINUX_IO_DEADLINE_H
#define TYPRA_LINUX_IO_DEADLINE_H

namespace typra {

// CLOCK_MONOTONIC in milliseconds: what deadlines are given in.
long long now_ms();

// One budget for the whole run, shared by every target in turn: no wait
// ends later than run_ms after start_run(), so typra returns within 2.5 s
// (the rest is the work between the waits, a few ms; bench/stalls.sh).
constexpr int run_ms = 2300;

// The run starts now, with ms to wait in all. Until it is called, and after
// stop_run(), there is no run budget: each wait has only its own cap.
void start_run(int ms = run_ms);
void stop_run();

// A wait: its deadline in ms of now_ms(), and how long that is from now.
struct budget {
	long long deadline;
	int ms;  // what a diagnostic names as the time waited
};

// A wait whose own cap is cap_ms: that cap or what is left of the run,
// whichever is less (0 ms when nothing is).
budget budget_for(int cap_ms);

// What is left of the run in ms; run_ms when it was never started.
long long run_left();

// Waits until fd is ready for events (poll's) or deadline passes: 0,
// ETIMEDOUT, or errno.
int wait_ready(int fd, short events, long long deadline);

}  // namespace typra

#endif
