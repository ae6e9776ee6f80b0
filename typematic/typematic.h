#ifndef TYPRA_TYPEMATIC_H
#define TYPRA_TYPEMATIC_H

// Slow preset: 500 ms delay, 2.0 characters a second.
void killspeed();

// Fast preset: 500 ms delay, 30.0 characters a second.
void floorit();

#endif
