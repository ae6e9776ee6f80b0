#ifndef TYPRA_TESTS_FAKES_DESKTOPS_H
#define TYPRA_TESTS_FAKES_DESKTOPS_H

#include "linux/session/session.h"
#include "linux/target.h"

// The table's desktops, as kbdservice() hands them to readsession.
struct knowndesktops {
	const typra::signs* list[typra::maxtargets];
	int n;

	knowndesktops() : list(), n(typra::desktopsof(typra::targets, typra::ntargets, list)) {}

	// The bit of row t's desktop in a session's masks.
	unsigned bit(const typra::target& t) const
	{
		for (int i = 0; i < n; ++i)
			if (list[i] == t.signs)
				return 1u << i;
		return 0;
	}
	// s as readsession starts it: among these.
	void into(typra::session& s) const
	{
		s.known = list;
		s.nknown = n;
	}
};

inline const knowndesktops& known()
{
	static const knowndesktops k;
	return k;
}

inline unsigned bit(const typra::target& t)
{
	return known().bit(t);
}

#endif
