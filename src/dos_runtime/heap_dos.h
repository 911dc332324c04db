#pragma once
// The program's free store: the part of the data segment between the static data and the
// stack, behind operator new and delete. Running out ends the run with a message.

#include <cstddef>

namespace quorveln {

void StartHeap();
size_t HeapPeak();
size_t HeapSize();

}  // namespace quorveln
