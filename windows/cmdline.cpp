#include "windows/cmdline.h"

#include <stddef.h>

namespace typra {

namespace {

// What stands in for a character beyond ASCII.
constexpr char not_ascii = '?';

bool blank(char16_t c)
{
	return c == u' ' || c == u'\t';
}

class sink {
public:
	sink(char* out, size_t size, bool on) : out_(out), size_(size), on_(on) {}
	void put(char16_t c)
	{
		if (on_ && used_ + 1 < size_)
			out_[used_++] = c < 0x80 ? static_cast<char>(c) : not_ascii;
	}
	void end()
	{
		if (on_ && size_ > 0)
			out_[used_] = '\0';
	}

private:
	char* out_;
	size_t size_;
	bool on_;
	size_t used_ = 0;
};

// The program's name: up to a blank outside quotes, the quotes dropped;
// backslashes are plain. Returns where the arguments start.
const char16_t* name(const char16_t* p, sink& out)
{
	bool in_quote = false;
	for (; *p && (in_quote || !blank(*p)); ++p) {
		if (*p == u'"')
			in_quote = !in_quote;
		else
			out.put(*p);
	}
	return p;
}

// One argument; returns where it ends. 2n backslashes and a quote are n
// backslashes, and the quote opens or closes (a doubled quote inside quotes
// is one quote); 2n+1 are n backslashes and a plain quote.
const char16_t* argument(const char16_t* p, bool& in_quote, sink& out)
{
	for (;; ++p) {
		unsigned slashes = 0;
		while (*p == u'\\') {
			++p;
			++slashes;
		}
		bool plain = true;
		if (*p == u'"' && slashes % 2 == 0) {
			if (in_quote && p[1] == u'"') {
				++p;
			} else {
				plain = false;
				in_quote = !in_quote;
			}
		}
		if (*p == u'"')
			slashes /= 2;
		while (slashes-- > 0)
			out.put(u'\\');
		if (!*p || (!in_quote && blank(*p)))
			return p;
		if (plain)
			out.put(*p);
	}
}

}  // namespace

int split_command(const char16_t* line, int index, char* out, size_t size)
{
	if (size > 0)
		out[0] = '\0';
	sink first(out, size, index == 0);
	const char16_t* p = name(line, first);
	first.end();
	int count = 1;
	bool in_quote = false;
	for (;;) {
		while (blank(*p))
			++p;
		if (!*p)
			return count;
		sink arg(out, size, index == count);
		++count;
		p = argument(p, in_quote, arg);
		arg.end();
	}
}

}  // namespace typra
