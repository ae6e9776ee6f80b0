// labwc's rc.xml edit on arbitrary files and output sizes, with libxml2
// (what labwc parses with) as the judge: nothing written past the output;
// a file typra reads, libxml2 reads without an error; what typra writes,
// libxml2 reads, typra reads back as the two values, and editing it again
// changes nothing.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "linux/targets/labwc/rcxml.h"

namespace {

void check(bool ok)
{
	if (!ok)
		std::abort();
}

int errors = 0;

void counted(void*, const xmlError* e)
{
	if (e->level >= XML_ERR_ERROR)
		++errors;
}

// libxml2 parses it as labwc does (xmlReadMemory, no options) with no error,
// namespace errors included.
bool libxml2_reads(const std::string& text)
{
	errors = 0;
	xmlSetStructuredErrorFunc(nullptr, reinterpret_cast<xmlStructuredErrorFunc>(counted));
	xmlDoc* d = xmlReadMemory(
		text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
	const bool ok = d != nullptr && errors == 0;
	xmlFreeDoc(d);
	return ok;
}

std::string set(const std::string& in, size_t size)
{
	std::unique_ptr<char[]> out(new char[size]);
	typra::rcxml_error e{};
	const size_t k = typra::rcxml_set_repeat(in.data(), in.size(), 30, 500, out.get(), size, e);
	check(k <= size);
	check(k > 0 || e.fault != typra::rcxml_fault::none);
	return std::string(out.get(), k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// The first byte is the output's room beyond the file's size; the file
	// is the rest.
	const size_t room = data[0] * 4;
	const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
	typra::rcxml_repeat before{};
	typra::rcxml_error e{};
	// A file of no root (only blanks, comments, a declaration), which
	// libxml2 calls empty, is well-formed once a root follows.
	if (typra::rcxml_read(in.data(), in.size(), before, e))
		check(libxml2_reads(in) || libxml2_reads(in + "<labwc_config/>"));
	const std::string out = set(in, in.size() + room);
	if (out.empty())
		return 0;
	check(libxml2_reads(out));
	typra::rcxml_repeat after{};
	check(typra::rcxml_read(out.data(), out.size(), after, e));
	check(after.rate == 30 && after.delay == 500);
	check(set(out, out.size() + 64) == out);
	return 0;
}
