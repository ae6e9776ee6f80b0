#ifndef TYPRA_TESTS_FAKES_LISTENER_H
#define TYPRA_TESTS_FAKES_LISTENER_H

#include <sys/socket.h>
#include <sys/un.h>

#include <functional>

// Listens at addr, prints "ready", then hands serve one connection after
// another, closing each after it, until killed. 1 (after perror(who)) when
// it cannot listen.
int listen_and_serve(const sockaddr_un& addr, socklen_t len, const char* who,
	const std::function<void(int)>& serve);

#endif
