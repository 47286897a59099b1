#pragma once
// The process-wide cancel flag: raised when the user quits during a job, cleared when a job starts
// or ends; work that reports progress per page stops when it is up.
bool GetCancelFlag();
void RaiseCancelFlag();
void ClearCancelFlag();
