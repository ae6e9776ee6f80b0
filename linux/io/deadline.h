#ifndef TYPRA_LINUX_IO_DEADLINE_H
#define TYPRA_LINUX_IO_DEADLINE_H

namespace typra {

// CLOCK_MONOTONIC in milliseconds: what deadlines are given in.
long long nowms();

// One budget for the whole run, shared by every target in turn: no wait
// ends later than runms after startrun(), so typra returns within 2.5 s
// (the rest is the work between the waits, a few ms; bench/stalls.sh).
constexpr int runms = 2300;

// The run starts now, with ms to wait in all. Until it is called, and after
// stoprun(), there is no run budget: each wait has only its own cap.
void startrun(int ms = runms);
void stoprun();

// A wait: its deadline in ms of nowms(), and how long that is from now.
struct budget {
	long long deadline;
	int ms;  // what a diagnostic names as the time waited
};

// A wait whose own cap is capms: that cap or what is left of the run,
// whichever is less (0 ms when nothing is).
budget budgetfor(int capms);

// What is left of the run in ms; runms when it was never started.
long long runleft();

// Waits until fd is ready for events (poll's) or deadline passes: 0,
// ETIMEDOUT, or errno.
int waitready(int fd, short events, long long deadline);

}  // namespace typra

#endif
