// Compiled by the layering tests with one header (ZINGA_PROBE_HEADER) in the place of
// a module that the table does, or does not, allow to see it.
#include ZINGA_PROBE_HEADER

int zingaLayeringProbe() {
    return 0;
}
