#ifndef TYPRA_LINUX_TARGETS_X11_XAUTHORITY_H
#define TYPRA_LINUX_TARGETS_X11_XAUTHORITY_H

#include <stddef.h>
#include <stdint.h>

namespace typra {

// The address families of an Xauthority entry (X.h: FamilyInternet,
// FamilyInternet6; Xau's Xauth.h: FamilyLocal, FamilyWild).
constexpr uint16_t family_internet = 0;
constexpr uint16_t family_internet_6 = 6;
constexpr uint16_t family_local = 256;
constexpr uint16_t family_wild = 65535;

// The one authorization typra offers.
constexpr char cookie_name[] = "MIT-MAGIC-COOKIE-1";

// What an entry must match: the connection's family and address (for a
// local or loopback connection, family_local and this host's name) and the
// display number as text.
struct xauth_key {
	uint16_t family;
	const uint8_t* address;
	size_t address_len;
	const char* number;
};

// The first MIT-MAGIC-COOKIE-1 entry matching key in the bytes of an
// Xauthority file, as Xau matches one (a wild family matches any address, an
// empty number any display): its data. False when none does; a truncated
// entry ends the file.
bool find_cookie(const uint8_t* file, size_t n, const xauth_key& key, const uint8_t*& data,
	size_t& data_len);

// The most of an Xauthority file typra reads.
constexpr size_t xauthority_max = 1 << 20;

// XAUTHORITY, else ~/.Xauthority; an empty variable counts as unset. False
// when neither is there or the path doesn't fit.
bool xauthority_path(const char* xauthority, const char* home, char* path, size_t size);

}  // namespace typra

#endif
