#ifndef TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIREIO_H
#define TYPRA_LINUX_TARGETS_WAYFIRE_WAYFIREIO_H

namespace typra {

// What the wayfire target looks at besides the file it rewrites, behind an
// interface so it can be faked in tests.
class wayfire_io {
public:
	// The variable's value; null when unset or empty.
	virtual const char* env(const char* name) = 0;
	// Something is at path (a link counts, whatever it names).
	virtual bool exists(const char* path) = 0;

protected:
	~wayfire_io() = default;
};

class system_wayfire final : public wayfire_io {
public:
	const char* env(const char* name) override;
	bool exists(const char* path) override;
};

}  // namespace typra

#endif
