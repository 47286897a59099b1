#include "DocumentContext.h"

#include <cstring>

void DocumentContext::ResetStatistics() { std::memset(statistics_, 0, sizeof statistics_); }
