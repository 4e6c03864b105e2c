#pragma once
// A write of the settings file that fails is never silent: the reason is kept
// for the settings page, and the first failure of a run goes to the diary
// ("error.settings (path) > reason").
#include <QString>

namespace tavrex {

// Why the last write of the settings file failed ("" when it did not, or a
// later write succeeded): the file's path and the reason.
QString settingsWriteFailure();
// Forgets failures, as a new run would (tests).
void forgetSettingsWriteFailure();

} // namespace tavrex
