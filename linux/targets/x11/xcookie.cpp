#include "linux/targets/x11/xcookie.h"

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "linux/io/userfile.h"
#include "linux/targets/x11/x11io.h"
#include "linux/targets/x11/xauthority.h"
#include "linux/targets/x11/xdisplay.h"
#include "text/text.h"

namespace typra {

namespace {

// The cookie file, read whole: too large for the stack, and touched only
// as far as used.
uint8_t cookies[xauthoritymax];

}  // namespace

int cookiefor(const xdisplay& d, const xconnection& c, char* file, size_t filesize,
	const uint8_t*& data, size_t& len)
{
	data = nullptr;
	len = 0;
	if (!xauthoritypath(getenv("XAUTHORITY"), getenv("HOME"), file, filesize))
		return 0;
	size_t n = 0;
	const int error = readfile(file, cookies, sizeof cookies, n);
	if (error == ENOENT)
		return 0;
	if (error)
		return error;
	char number[16];
	text(number, sizeof number).number(static_cast<unsigned>(d.number));
	char host[256] = {};
	const bool byname = d.local || c.loopback;
	if (byname && gethostname(host, sizeof host - 1) != 0)
		return 0;
	const xauthkey key = byname ? xauthkey{familylocal, reinterpret_cast<const uint8_t*>(host),
					      strlen(host), number}
				    : xauthkey{c.family, c.address, c.addresslen, number};
	if (!findcookie(cookies, n, key, data, len) || len > cookiemax) {
		data = nullptr;
		len = 0;
	}
	return 0;
}

}  // namespace typra
