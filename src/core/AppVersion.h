#pragma once
// The product's version as the log and the About box show it.
inline constexpr const char* kProductVersion = "6.3.0.495";
