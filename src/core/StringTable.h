#pragma once
// The program's string table, compiled in: message texts by id.

// The entry for the id, or null when the table has none.
const char16_t* FindResourceString(unsigned id);
