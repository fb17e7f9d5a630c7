/*
 * Holds the single generator behind Random(); starting from state 0, its first draw yields 2^-32.
 */
#include "RandomGenerator.h"

TRandomGenerator RandomGenerator;
