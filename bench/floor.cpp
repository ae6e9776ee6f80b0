// The floor for `typra 0`: a static program with no C library that writes
// the same usage line (USAGE, given by the bench) and exits. x86-64 Linux.
constexpr long sys_write = 1;  // asm/unistd_64.h
constexpr long sys_exit = 60;

extern "C" [[noreturn]] void _start()
{
	static const char line[] = USAGE;
	long r = 0;
	asm volatile("syscall"
		     : "=a"(r)
		     : "a"(sys_write), "D"(1), "S"(line), "d"(sizeof line - 1)
		     : "rcx", "r11", "memory");
	asm volatile("syscall" : : "a"(sys_exit), "D"(0) : "rcx", "r11");
	__builtin_unreachable();
}
