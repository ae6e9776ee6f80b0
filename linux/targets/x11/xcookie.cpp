/*
 * Finds the file, reads it and searches it for the cookie of one connection. The cookie handed out
 * points into a static buffer, so a later call can overwrite it. Having no path, file, host name
 * or matching entry is not an error: the result is 0 with null data.
 */
#include "linux/targets/x11/xcookie.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "linux/io/env.h"
#include "linux/io/userfile.h"
#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xauthority.h"
#include "linux/targets/x11/xdisplay.h"
#include "text/text.h"

namespace typra {

namespace {

// The cookie file, read whole: too large for the stack, and touched only
// as far as used.
uint8_t cookies[xauthority_max];

}  // namespace

int cookie_for(const x_display& d, const x_connection& c, char* file, size_t file_size,
	const uint8_t*& data, size_t& len)
{
	data = nullptr;
	len = 0;
	if (!xauthority_path(raw_variable("XAUTHORITY"), raw_variable("HOME"), file, file_size))
		return 0;
	size_t n = 0;
	const int error = read_file(file, cookies, sizeof cookies, n);
	if (error == ENOENT)
		return 0;
	if (error)
		return error;
	char number[16];
	text(number, sizeof number).number(static_cast<unsigned>(d.number));
	// The last byte is kept from gethostname and stays zero, so strlen below always finds an end.
	char host[256] = {};
	const bool by_name = d.local || c.loopback;
	if (by_name && gethostname(host, sizeof host - 1) != 0)
		return 0;
	const xauth_key key =
		by_name ? xauth_key{family_local, reinterpret_cast<const uint8_t*>(host),
				  strlen(host), number}
			: xauth_key{c.family, c.address, c.address_len, number};
	// find_cookie has already set both outputs when the cookie proves too long, so they are
	// cleared again.
	if (!find_cookie(cookies, n, key, data, len) || len > cookie_max) {
		data = nullptr;
		len = 0;
	}
	return 0;
}

}  // namespace typra
