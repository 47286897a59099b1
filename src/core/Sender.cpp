/*
 * Passes a sender's notification to its receiver and returns the answer synchronously.
 */
#include "Sender.h"

int Sender::Notify(int code) { return receiver_ ? receiver_->OnNotify(code, this) : 0; }
