/*
 * Walks a NUL-separated command line and keeps the last config file and directory named in it.
 * read() hands an argument to long_arg() or short_args(), which look the option up in the table
 * and pass it to take() to be stored. They share one position through next(), so a value taken
 * from the following argument is never mistaken for an option.
 */
#include "linux/targets/labwc/labwcargs.h"

#include <stddef.h>
#include <string.h>

namespace typra {

namespace {

struct option {
	const char* name;
	char letter;
	bool value;
};

// labwc 0.8's main.c: its long options and getopt_long's "c:C:dehmrs:S:vV".
const option options[] = {
	{"config", 'c', true},
	{"config-dir", 'C', true},
	{"debug", 'd', false},
	{"exit", 'e', false},
	{"help", 'h', false},
	{"merge-config", 'm', false},
	{"reconfigure", 'r', false},
	{"startup", 's', true},
	{"session", 'S', true},
	{"version", 'v', false},
	{"verbose", 'V', false},
};

const option* short_option(char letter)
{
	for (const option& o : options)
		if (o.letter == letter)
			return &o;
	return nullptr;
}

// An exact name, else the one option it abbreviates.
const option* long_option(const char* name, size_t len)
{
	const option* found = nullptr;
	for (const option& o : options) {
		if (strncmp(o.name, name, len) != 0)
			continue;
		// An exact name wins over a shared beginning: "config" also begins "config-dir".
		if (strlen(o.name) == len)
			return &o;
		// A second option fits, so the abbreviation is ambiguous: "--ver" begins both version and
		// verbose.
		if (found)
			return nullptr;
		found = &o;
	}
	return found;
}

class reader {
public:
	reader(const char* args, size_t n, labwc_config& c) : args_(args), n_(n), c_(c) {}
	bool read();

private:
	// The next argument, or null past the last.
	const char* next()
	{
		if (at_ >= n_)
			return nullptr;
		const char* arg = args_ + at_;
		at_ += strlen(arg) + 1;
		return arg;
	}
	bool take(const option& o, const char* value);
	bool long_arg(const char* arg);
	bool short_args(const char* arg);

	const char* args_;
	size_t n_;
	labwc_config& c_;
	size_t at_ = 0;
};

bool reader::take(const option& o, const char* value)
{
	if (o.value && !value)
		return false;
	if (o.letter == 'c')
		c_.file = value;
	if (o.letter == 'C')
		c_.dir = value;
	return true;
}

bool reader::long_arg(const char* arg)
{
	const char* eq = strchr(arg, '=');
	const size_t len = eq ? static_cast<size_t>(eq - arg) : strlen(arg);
	const option* o = long_option(arg, len);
	// A value given to an option that takes none, as in "--debug=1", is refused.
	if (!o || (eq && !o->value))
		return false;
	if (eq)
		return take(*o, eq + 1);
	return take(*o, o->value ? next() : nullptr);
}

bool reader::short_args(const char* arg)
{
	for (const char* p = arg; *p; ++p) {
		const option* o = short_option(*p);
		if (!o)
			return false;
		// The rest of the cluster is the value, "/d" in "-C/d"; when nothing is left, the next
		// argument is.
		if (o->value)
			return take(*o, p[1] ? p + 1 : next());
		take(*o, nullptr);
	}
	return true;
}

bool reader::read()
{
	c_ = labwc_config{nullptr, nullptr};
	// The final NUL is what keeps strlen() in next() within the buffer.
	if (n_ == 0 || args_[n_ - 1] != '\0')
		return false;
	next();  // argv[0]
	while (const char* arg = next()) {
		if (strcmp(arg, "--") == 0)
			return true;
		// A plain word or a lone "-" is skipped, and options after it still count.
		if (arg[0] != '-' || arg[1] == '\0')
			continue;
		if (!(arg[1] == '-' ? long_arg(arg + 2) : short_args(arg + 1)))
			return false;
	}
	return true;
}

}  // namespace

bool labwc_args(const char* args, size_t n, labwc_config& c)
{
	return reader(args, n, c).read();
}

}  // namespace typra
