/*
 * Returns the one program-wide DrugHandOvers, built on first use with every entry empty.
 */
#include "drugs/handovers.h"

namespace tavrex {

DrugHandOvers &drugHandOvers()
{
    static DrugHandOvers handOvers;
    return handOvers;
}

} // namespace tavrex
