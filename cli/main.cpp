#include "cli/typra.h"

// NOLINTNEXTLINE(misc-use-internal-linkage): clang-tidy 19 takes main for any function.
int main(int argc, char** argv)
{
	return typra::main(argc, argv);
}
