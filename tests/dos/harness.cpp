// HARNESS.COM: runs TYPRA.COM once for each line of CASES.TXT, with INT 16h
// hooked and standard output sent to OUTnn.TXT, and writes to RESULTS.TXT a
// line per case: "nn rc count AX BX AX BX ...", all in hex but nn.
//
// A CASES.TXT line is two hex digits of the tail's length byte, one blank,
// and the tail's text; a carriage return follows the text when it fits.
#include <stdint.h>

extern "C" {
extern volatile uint16_t hook_count;
extern uint16_t hook_calls[];
void hook_install();
void hook_remove();
int dos_exec(const char* path, const void* block);
}

namespace {

constexpr int max_calls = 16;

struct regs {
	uint16_t ax, bx, cx, dx;
};

// INT 21h; false when DOS sets the carry flag.
// cppcheck-suppress constParameterReference ; the asm writes it
bool dos(regs& r)
{
	bool carry;
	// clang-format off: versions 14 and 19 indent asm operands differently.
	asm volatile("int $0x21"
		     : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
		     :
		     : "memory");
	// clang-format on
	return !carry;
}

uint16_t offset(const void* p)
{
	return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

uint16_t code_segment()
{
	uint16_t cs;
	asm("mov %%cs, %0" : "=r"(cs));
	return cs;
}

int open(const char* name)
{
	regs r{0x3D00, 0, 0, offset(name)};
	return dos(r) ? r.ax : -1;
}

int create(const char* name)
{
	regs r{0x3C00, 0, 0, offset(name)};
	return dos(r) ? r.ax : -1;
}

// cppcheck-suppress constParameterPointer ; DOS writes it
int read(int h, char* buf, uint16_t n)
{
	regs r{0x3F00, static_cast<uint16_t>(h), n, offset(buf)};
	return dos(r) ? r.ax : -1;
}

void write(int h, const char* buf, uint16_t n)
{
	regs r{0x4000, static_cast<uint16_t>(h), n, offset(buf)};
	dos(r);
}

void close(int h)
{
	regs r{0x3E00, static_cast<uint16_t>(h), 0, 0};
	dos(r);
}

int dup(int h)
{
	regs r{0x4500, static_cast<uint16_t>(h), 0, 0};
	return dos(r) ? r.ax : -1;
}

void dup2(int h, int to)
{
	regs r{0x4600, static_cast<uint16_t>(h), static_cast<uint16_t>(to), 0};
	dos(r);
}

// A .COM owns all memory; give back what lies past our 64 KiB for EXEC.
void shrink()
{
	regs r{0x4A00, 0x1000, 0, 0};
	dos(r);
}

int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return 0;
}

struct [[gnu::packed]] exec_block {
	uint16_t environment;
	uint16_t tail[2];
	uint16_t fcb1[2];
	uint16_t fcb2[2];
};

char cases[8192];
char results[4096];
unsigned char tail[128];
uint16_t used;

void put(char c)
{
	if (used < sizeof results)
		results[used++] = c;
}

void put_hex(uint16_t v)
{
	for (int shift = 12; shift >= 0; shift -= 4)
		put("0123456789ABCDEF"[v >> shift & 0xF]);
}

}  // namespace

int main(int, char**)
{
	shrink();
	const int in = open("CASES.TXT");
	if (in < 0)
		return 2;
	const int size = read(in, cases, sizeof cases - 1);
	close(in);
	if (size < 0)
		return 2;

	const uint16_t cs = code_segment();
	exec_block block{0, {offset(tail), cs}, {0x5C, cs}, {0x6C, cs}};
	char out_name[] = "OUT00.TXT";
	int n = 0;
	for (int at = 0; at < size; ++n) {
		int end = at;
		while (end < size && cases[end] != '\n')
			++end;
		int text_end = end > at && cases[end - 1] == '\r' ? end - 1 : end;
		for (auto& b : tail)
			b = 0;
		tail[0] = static_cast<unsigned char>(
			hex_digit(cases[at]) << 4 | hex_digit(cases[at + 1]));
		int length = 0;
		for (int i = at + 3; i < text_end && length < 127; ++i)
			tail[1 + length++] = static_cast<unsigned char>(cases[i]);
		if (length < 127)
			tail[1 + length] = '\r';
		at = end + 1;

		out_name[3] = static_cast<char>('0' + n / 10);
		out_name[4] = static_cast<char>('0' + n % 10);
		const int out = create(out_name);
		const int saved = dup(1);
		dup2(out, 1);
		close(out);
		hook_count = 0;
		hook_install();
		const int rc = dos_exec("TYPRA.COM", &block);
		hook_remove();
		dup2(saved, 1);
		close(saved);

		put(out_name[3]);
		put(out_name[4]);
		put(' ');
		put_hex(static_cast<uint16_t>(rc));
		put(' ');
		put_hex(hook_count);
		for (int i = 0; i < hook_count && i < max_calls; ++i) {
			put(' ');
			put_hex(hook_calls[2 * i]);
			put(' ');
			put_hex(hook_calls[2 * i + 1]);
		}
		put('\r');
		put('\n');
	}
	const int h = create("RESULTS.TXT");
	write(h, results, used);
	close(h);
	return 0;
}
