#include "ASStm.h"

#include "ASError.h"

#include <algorithm>
#include <cstring>

struct ASStmRec {
  std::string bytes;
  size_t position = 0;
};

ASStm ASMemStmOpen(std::string bytes) {
  return PDFLGuard([&] { return new ASStmRec{std::move(bytes), 0}; });
}

size_t ASStmRead(void* ptr, size_t itemSize, size_t nItems, ASStm stm) {
  if (stm == nullptr || itemSize == 0) ASRaise(kASErrBadParm, "stream read");
  const size_t left = stm->bytes.size() - stm->position;
  const size_t items = std::min(nItems, left / itemSize);
  if (items > 0 && ptr != nullptr) std::memcpy(ptr, stm->bytes.data() + stm->position, items * itemSize);
  stm->position += items * itemSize;
  return items;
}

void ASStmClose(ASStm stm) { delete stm; }
