#pragma once
// The program's usage statistics as the features see them: a feature counts
// each use under its name, an opened SPC records its code. The counters
// themselves belong to the update module, which sets the two recorders at
// start-up; until then counting does nothing.
#include <QString>

#include <functional>

namespace tavrex {

using UsageRecorder = std::function<void(const QString &)>;

// Counts one use of a feature ("helyettes", "interaction", "doInteraction_3", ...).
void countFeatureUse(const QString &featureName);
void setFeatureUseCounter(UsageRecorder counter);
bool hasFeatureUseCounter();

// Records the TTT code of an SPC the user opened.
void recordSpcView(const QString &code);
void setSpcViewRecorder(UsageRecorder recorder);
bool hasSpcViewRecorder();

} // namespace tavrex
