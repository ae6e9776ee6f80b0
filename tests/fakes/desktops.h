#ifndef TYPRA_TESTS_FAKES_DESKTOPS_H
#define TYPRA_TESTS_FAKES_DESKTOPS_H

#include "linux/session/session.h"
#include "linux/target.h"

// The table's desktops, as kbdservice() hands them to read_session.
struct known_desktops {
	const typra::signs* list[typra::max_targets];
	int n;

	known_desktops() : list(), n(typra::desktops_of(typra::targets, typra::n_targets, list)) {}

	// The bit of target t's desktop in a session's masks.
	unsigned bit(const typra::target& t) const
	{
		for (int i = 0; i < n; ++i)
			if (list[i] == t.signs)
				return 1u << i;
		return 0;
	}
	// s as read_session starts it: among these.
	void into(typra::session& s) const
	{
		s.known = list;
		s.n_known = n;
	}
};

inline const known_desktops& known()
{
	static const known_desktops k;
	return k;
}

inline unsigned bit(const typra::target& t)
{
	return known().bit(t);
}

#endif
