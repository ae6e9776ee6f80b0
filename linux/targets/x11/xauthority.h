#ifndef TYPRA_LINUX_TARGETS_X11_XAUTHORITY_H
#define TYPRA_LINUX_TARGETS_X11_XAUTHORITY_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// The address families of an Xauthority entry (X.h: FamilyInternet,
// FamilyInternet6; Xau's Xauth.h: FamilyLocal, FamilyWild).
constexpr uint16_t familyinternet = 0;
constexpr uint16_t familyinternet6 = 6;
constexpr uint16_t familylocal = 256;
constexpr uint16_t familywild = 65535;

// The one authorization typra offers.
constexpr char cookiename[] = "MIT-MAGIC-COOKIE-1";

// What an entry must match: the connection's family and address (for a
// local or loopback connection, familylocal and this host's name) and the
// display number as text.
struct xauthkey {
	uint16_t family;
	const uint8_t* address;
	size_t addresslen;
	const char* number;
};

// The first MIT-MAGIC-COOKIE-1 entry matching key in the bytes of an
// Xauthority file, as Xau matches one (a wild family matches any address, an
// empty number any display): its data. False when none does; a truncated
// entry ends the file.
bool findcookie(
	const uint8_t* file, size_t n, const xauthkey& key, const uint8_t*& data, size_t& datalen);

// The most of an Xauthority file typra reads.
constexpr size_t xauthoritymax = 1 << 20;

// XAUTHORITY, else ~/.Xauthority; an empty variable counts as unset. False
// when neither is there or the path doesn't fit.
bool xauthoritypath(const char* xauthority, const char* home, char* path, size_t size);

}  // namespace typra

#endif
