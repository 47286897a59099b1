#pragma once
// The program's log as it starts, and the converters' error report.
#include <memory>

#include "ScopeTimer.h"

// Opens the log under the application-data folder and logs the start-up lines; the returned
// timer logs the run's end when it goes.
std::unique_ptr<ScopeTimer> InitApplicationLog();

// The converters' null-string handler: the first report is shown, later ones are not.
void OnConversionError(const char16_t* text);
