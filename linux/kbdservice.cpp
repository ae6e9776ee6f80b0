#include "kbdservice/kbdservice.h"

#include <stdio.h>

#include "kbdservice/setting.h"
#include "linux/target.h"

void kbdservice(uint8_t function, uint8_t subfunction, uint16_t param)
{
	if (function != settypematic || subfunction != setrateanddelay)
		return;
	typra::session s = typra::readsession();
	const typra::target* chosen[typra::maxtargets];
	const int n = typra::choose(s, typra::targets, typra::ntargets, chosen);
	char line[1024];
	const size_t len = typra::applyall(s, typra::decode(param), chosen, n, line, sizeof line);
	if (len > 0)
		static_cast<void>(fwrite(line, 1, len, stderr));
}
