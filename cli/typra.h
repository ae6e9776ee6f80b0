#ifndef TYPRA_TYPRA_H
#define TYPRA_TYPRA_H

namespace typra {

// The whole program: reads argv[1], writes one message, applies at most one
// preset. Returns the exit status, always 0.
int main(int argc, char** argv);

}  // namespace typra

#endif
