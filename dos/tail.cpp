#include "dos/tail.h"

namespace typra {

namespace {

char noname[] = "";

bool blank(unsigned char c)
{
	return c == ' ' || c == '\t';
}

}  // namespace

int splittail(const unsigned char* tail, char (&text)[tailtext], char* (&argv)[tailargs + 2])
{
	const unsigned char* p = tail + 1;
	const unsigned char* end = p + (tail[0] < tailchars ? tail[0] : tailchars);
	for (const unsigned char* q = p; q < end; ++q) {
		if (*q == '\r') {
			end = q;
			break;
		}
	}
	char* out = text;
	int argc = 0;
	argv[argc++] = noname;
	for (;;) {
		while (p < end && blank(*p))
			++p;
		if (p == end)
			break;
		argv[argc++] = out;
		bool quoted = false;
		for (; p < end && (quoted || !blank(*p)); ++p) {
			if (*p == '"')
				quoted = !quoted;
			else
				*out++ = static_cast<char>(*p);
		}
		*out++ = '\0';
	}
	argv[argc] = nullptr;
	return argc;
}

}  // namespace typra
