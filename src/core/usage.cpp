/*
 * Holds two observer slots, one for feature uses and one for opened SPC codes, each a
 * function-local static created at first use. The notify functions pass the value to whichever
 * observer is set, do nothing when none is, and swallow anything it throws; each set call replaces
 * the observer.
 */
#include "core/usage.h"

namespace tavrex {

namespace {

UsageRecorder &featureCounter()
{
    static UsageRecorder counter;
    return counter;
}

UsageRecorder &spcRecorder()
{
    static UsageRecorder recorder;
    return recorder;
}

// A recorder that fails does not disturb the feature that called it.
void record(const UsageRecorder &recorder, const QString &value)
{
    if (!recorder)
        return;
    try {
        recorder(value);
    } catch (...) {
    }
}

} // namespace

void notifyFeatureUse(const QString &featureName)
{
    record(featureCounter(), featureName);
}

void setFeatureUseCounter(UsageRecorder counter)
{
    featureCounter() = std::move(counter);
}

bool hasFeatureUseCounter()
{
    return bool(featureCounter());
}

void notifySpcView(const QString &code)
{
    record(spcRecorder(), code);
}

void setSpcViewRecorder(UsageRecorder recorder)
{
    spcRecorder() = std::move(recorder);
}

bool hasSpcViewRecorder()
{
    return bool(spcRecorder());
}

} // namespace tavrex
