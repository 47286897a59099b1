#pragma once
// The conversion engine's lines for the program's log. The engine sits below the document core
// that owns the log file, so the core hands it a sink at start-up; without one, lines are dropped.
#define ENGINE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

using EngineLogSink = void (*)(const char* utf8Line);

void SetEngineLogSink(EngineLogSink sink);
// printf-style, UTF-8; returns the length of the line handed to the sink (0 without a sink).
int EngineLogLine(const char* format, ...) ENGINE_PRINTF(1, 2);
