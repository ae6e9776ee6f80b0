#include "cli/typra.h"

int main(int argc, char** argv)
{
	return typra::main(argc, argv);
}
