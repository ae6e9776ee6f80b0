#ifndef TYPRA_LINUX_IO_SIGNALS_H
#define TYPRA_LINUX_IO_SIGNALS_H

#include <signal.h>

namespace typra {

// SIGINT, SIGTERM and SIGHUP held back while a change of several steps is
// made whole or undone. When it is released, one that came meanwhile ends
// typra as it asks (its default action), standard output flushed first.
// One the caller ignored (nohup, a script's `typra 5 &`) stays ignored, and
// one the caller held stays held.
class held_signals {
public:
	held_signals();
	~held_signals();
	held_signals(const held_signals&) = delete;
	held_signals& operator=(const held_signals&) = delete;

private:
	sigset_t old_;
	sigset_t held_;  // those this hold blocked: neither ignored nor held before
};

}  // namespace typra

#endif
