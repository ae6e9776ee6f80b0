#ifndef TYPRA_LINUX_IO_SIGNALS_H
#define TYPRA_LINUX_IO_SIGNALS_H

#include <signal.h>

namespace typra {

// SIGINT, SIGTERM and SIGHUP held back while a change of several steps is
// made whole or undone. When it is released, one that came meanwhile ends
// typra as it asks (its default action), standard output flushed first.
class heldsignals {
public:
	heldsignals();
	~heldsignals();
	heldsignals(const heldsignals&) = delete;
	heldsignals& operator=(const heldsignals&) = delete;

private:
	sigset_t old_;
};

}  // namespace typra

#endif
