/*
 * Holds one atomic flag, so one thread may raise it while another polls it.
 */
#include "CancelFlag.h"

#include <atomic>

namespace {
std::atomic<bool> g_cancel{false};
}

bool GetCancelFlag() { return g_cancel.load(); }
void RaiseCancelFlag() { g_cancel.store(true); }
void ClearCancelFlag() { g_cancel.store(false); }
