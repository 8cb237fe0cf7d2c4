#pragma once
// Qt's PDF and print engines grow each page's content stream step by step;
// glibc serves the large steps with fresh mappings and gives the memory back
// after every page, which more than halves the speed of long printouts.
// Large blocks are kept in the heap instead (process-wide, set once; it
// only changes when freed memory goes back to the system). Called before
// the first PDF or print.
void keepLargeBlocksInHeap();
