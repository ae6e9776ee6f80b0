#include "dos/tail.h"

namespace typra {

namespace {

char noname[] = "";

bool blank(unsigned char c)
{
	return c == ' ' || c == '\t';
}

// Where the splitter is: flags, so one byte holds both.
constexpr unsigned char inword = 1;
constexpr unsigned char inquotes = 2;

}  // namespace

int splittail(const unsigned char* tail, char (&text)[tailtext], char* (&argv)[tailargs + 2])
{
	const unsigned char* p = tail + 1;
	const unsigned char* end = p + (tail[0] < tailchars ? tail[0] : tailchars);
	char* out = text;
	int argc = 0;
	argv[argc++] = noname;
	unsigned char state = 0;
	for (; p < end && *p != '\r'; ++p) {
		const unsigned char c = *p;
		if (!(state & inquotes) && blank(c)) {
			if (state & inword)
				*out++ = '\0';
			state = 0;
			continue;
		}
		if (!(state & inword))
			argv[argc++] = out;
		state |= inword;
		if (c == '"')
			state ^= inquotes;
		else
			*out++ = static_cast<char>(c);
	}
	*out = '\0';
	argv[argc] = nullptr;
	return argc;
}

}  // namespace typra
