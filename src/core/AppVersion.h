#pragma once
// The product's name and version as the log, the windows and the About box show them.
inline constexpr const char* kProductVersion = "6.3.0.495";
inline constexpr const char* kProductName = "Vozivo ZAR Odizu";
// Exists while the program runs, so that a setup program can see it running.
inline constexpr const char* kSetupMutexName = "Vozivo ZAR Odizu Setup Mutex";
