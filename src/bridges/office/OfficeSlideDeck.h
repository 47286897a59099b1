#pragma once
// A slide deck built in the suite's presentation program (Impress), saved as PowerPoint 97.
#include <memory>

#include "OfficeSuite.h"
#include "SlideDeck.h"

// Throws OfficeError when the suite or its presentation program is missing.
std::unique_ptr<SlideDeck> NewOfficeSlideDeck(const OfficeOptions& options = OfficeOptions());
