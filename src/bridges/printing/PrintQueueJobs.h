#pragma once
// This user's jobs on the virtual printer's spooler queue. A job's printer side serves the program
// that holds the printer's sockets; a job left on the queue after its program stopped or failed
// would wait there, or later hand its PDF to the next job's program, so such jobs are cancelled.
#include <string>
#include <vector>

// The ids of this user's jobs on the queue that have not finished (pending, held, printing).
std::vector<int> UnfinishedJobsOfThisUser(const std::string& queue);
// Cancels each of them; returns how many were cancelled.
int CancelUnfinishedJobsOfThisUser(const std::string& queue);
