#ifndef TYPRA_LINUX_TARGETS_CINNAMON_CINNAMON_H
#define TYPRA_LINUX_TARGETS_CINNAMON_CINNAMON_H

#include "linux/store/dconf.h"
#include "linux/target.h"

namespace typra {

// org.cinnamon.desktop.peripherals.keyboard, which muffin applies.
extern const dconfschema cinnamonschema;

extern const target cinnamontarget;

}  // namespace typra

#endif
