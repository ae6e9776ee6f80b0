#include "linux/target.h"

#include "linux/console.h"
#include "linux/x11.h"

namespace typra {

const target* const targets[] = {
	&x11target,
	&consoletarget,
};
const int ntargets = sizeof targets / sizeof targets[0];

}  // namespace typra
