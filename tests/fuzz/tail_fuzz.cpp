// The DOS command-tail splitter on arbitrary tails: it reads only the length
// byte and the text it announces (at most 127), writes only inside its
// buffers, and each argument is a piece of the tail with its quotes dropped,
// as a model that walks the tail another way says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/tail.h"

namespace {

std::vector<std::string> model(const unsigned char* text, size_t length)
{
	std::vector<std::string> args;
	enum { between, in_word, in_quotes } state = between;
	for (size_t i = 0; i < length && text[i] != '\r'; ++i) {
		const unsigned char c = text[i];
		const bool blank = c == ' ' || c == '\t';
		if (state == between) {
			if (blank)
				continue;
			args.emplace_back();
			state = in_word;
		}
		if (c == '"')
			state = state == in_quotes ? in_word : in_quotes;
		else if (blank && state == in_word)
			state = between;
		else
			args.back() += static_cast<char>(c);
	}
	return args;
}

void check(bool ok)
{
	if (!ok)
		std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// Exactly as many bytes as the length byte lets it read: AddressSanitizer
	// catches a read past them.
	const size_t length = data[0] < typra::tail_chars ? data[0] : typra::tail_chars;
	std::unique_ptr<unsigned char[]> tail(new unsigned char[1 + length]);
	for (size_t i = 0; i <= length; ++i)
		tail[i] = i < size ? data[i] : '\r';

	// The output buffers on the heap at their exact sizes, for the same reason.
	std::unique_ptr<char[][typra::tail_text]> text_buf(new char[1][typra::tail_text]);
	std::unique_ptr<char*[][typra::tail_args + 2]> argv_buf(new char*[1][typra::tail_args + 2]);
	char* const text = text_buf[0];
	char** const argv = argv_buf[0];
	const int argc = typra::split_tail(tail.get(), text_buf[0], argv_buf[0]);

	const std::vector<std::string> want = model(tail.get() + 1, length);
	check(argc == static_cast<int>(want.size()) + 1);
	check(argv[0] != nullptr && argv[0][0] == '\0');
	check(argv[argc] == nullptr);
	for (int i = 1; i < argc; ++i) {
		check(argv[i] >= text && argv[i] < text + typra::tail_text);
		const size_t n =
			strnlen(argv[i], static_cast<size_t>(text + typra::tail_text - argv[i]));
		check(argv[i] + n < text + typra::tail_text);
		// A NUL in the tail ends the argument as C sees it.
		const std::string& w = want[static_cast<size_t>(i) - 1];
		check(std::string(argv[i], n) == w.substr(0, w.find('\0')));
	}
	return 0;
}
