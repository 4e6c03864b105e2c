#pragma once
// The program's usage statistics as the features see them: a feature counts
// each use under its name (countFeatureUse), an opened SPC records its code
// (recordSpcView); both are core/usagestats.h, whose counters the update
// posts. Observers set here hear of every count (tests, tools).
#include "core/usagestats.h"

#include <QString>

#include <functional>

namespace tavrex {

using UsageRecorder = std::function<void(const QString &)>;

// Counts one use of a feature ("helyettes", "interaction", "doInteraction_3", ...).
// Observers of the counting functions of core/usagestats.h (countFeatureUse,
// recordSpcView), which call them after counting; for tests and tools.
void setFeatureUseCounter(UsageRecorder counter);
void notifyFeatureUse(const QString &featureName);
bool hasFeatureUseCounter();

// Records the TTT code of an SPC the user opened.
void setSpcViewRecorder(UsageRecorder recorder);
void notifySpcView(const QString &code);
bool hasSpcViewRecorder();

} // namespace tavrex
