/*
 * Picks a preset from the first argument and writes its message before applying it: 1 to 3 is
 * slow, 4 and up fast, and anything lower gets only the usage line.
 */
#include "cli/typra.h"

#include <stdint.h>

#include "cli/atoi.h"
#include "cli/writeout.h"
#include "typematic/typematic.h"

namespace {

const char usage[] = "typra 1 = slow,  typra 5 = fast ";
const char fast[] = "flooring it";
const char slow[] = "turtling....";

}  // namespace

namespace typra {

int main(int argc, char** argv)
{
	if (argc < 2) {
		writeout(usage);
		return 0;
	}
	const int16_t times = atoi(argv[1]);
	if (times < 1) {
		writeout(usage);
	} else if (times > 3) {
		writeout(fast);
		floorit();
	} else {
		writeout(slow);
		killspeed();
	}
	return 0;
}

}  // namespace typra
