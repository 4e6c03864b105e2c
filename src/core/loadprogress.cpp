/*
 * Keeps one progress receiver in a function-local static; loadStep() calls it when set.
 */
#include "core/loadprogress.h"

namespace tavrex {

namespace {
std::function<void()> &receiver()
{
    static std::function<void()> r;
    return r;
}
} // namespace

void loadStep()
{
    if (receiver())
        receiver()();
}

void setLoadStepReceiver(std::function<void()> r)
{
    receiver() = std::move(r);
}

} // namespace tavrex
