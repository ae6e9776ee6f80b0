#include "dos/tail.h"

namespace typra {

namespace {

bool blank(unsigned char c)
{
	return c == ' ' || c == '\t';
}

// The splitter's state, both bits in one byte: inside an argument, and
// inside a quoted stretch of it.
constexpr unsigned char inword = 1;
constexpr unsigned char inquotes = 2;

}  // namespace

int splittail(const unsigned char* tail, char (&text)[tailtext], char* (&argv)[tailargs + 2])
{
	const unsigned char* p = tail + 1;
	const unsigned char* end = p + (tail[0] < tailchars ? tail[0] : tailchars);
	char* out = text;
	int argc = 1;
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
	// Ends the last argument, if the tail ended inside one. The text always
	// has room: only that terminator comes without a character of its own.
	*out = '\0';
	// DOS gives no program name: argv[0] is that NUL as an empty string.
	argv[0] = out;
	argv[argc] = nullptr;
	return argc;
}

}  // namespace typra
