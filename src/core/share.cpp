/*
 * Holds the single SessionState, made on first call and kept for the program's life.
 */
#include "share.h"

SessionState& Session() {
    static SessionState state;
    return state;
}
