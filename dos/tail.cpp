#include "dos/tail.h"

namespace typra {

namespace {

bool blank(unsigned char c)
{
	return c == ' ' || c == '\t';
}

// The splitter's state, both bits in one byte: inside an argument, and
// inside a quoted stretch of it.
constexpr unsigned char in_word = 1;
constexpr unsigned char in_quotes = 2;

}  // namespace

int split_tail(const unsigned char* tail, char (&text)[tail_text], char* (&argv)[tail_args + 2])
{
	const unsigned char* p = tail + 1;
	const unsigned char* end = p + (tail[0] < tail_chars ? tail[0] : tail_chars);
	char* out = text;
	int argc = 1;
	unsigned char state = 0;
	for (; p < end && *p != '\r'; ++p) {
		const unsigned char c = *p;
		if (!(state & in_quotes) && blank(c)) {
			if (state & in_word)
				*out++ = '\0';
			state = 0;
			continue;
		}
		if (!(state & in_word))
			argv[argc++] = out;
		state |= in_word;
		if (c == '"')
			state ^= in_quotes;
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
