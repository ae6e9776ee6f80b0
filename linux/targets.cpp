#include "linux/target.h"

#include "linux/console.h"

namespace typra {

const target* const targets[] = {
	&consoletarget,
};
const int ntargets = sizeof targets / sizeof targets[0];

}  // namespace typra
