#pragma once
// Sequential reading of bytes the library hands out (decoded stream data): a short read means the end.
#include <cstddef>
#include <string>

struct ASStmRec;
using ASStm = ASStmRec*;

// A stream over bytes the stream keeps.
ASStm ASMemStmOpen(std::string bytes);
// Up to itemSize * nItems bytes into ptr; returns the number of whole items read.
size_t ASStmRead(void* ptr, size_t itemSize, size_t nItems, ASStm stm);
void ASStmClose(ASStm stm);
