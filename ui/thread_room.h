#pragma once

// Address space set aside for the threads that Qt runs on its own, such as the file dialogs'
// (their file-system model lists folders on one): memory running out there throws where
// nothing can catch it, and the program ends. The first allocation that fails on any thread
// but the window's frees this room and is tried again; the window's own failures are caught by
// its commands and shown. Kept (taken again when it was used and memory allows) at start-up,
// after an error box and after a save.
void KeepRoomForOtherThreads();

// Every thread allocates from one heap. glibc otherwise gives each new thread a heap arena of
// its own, 64 MB of address space each: under a limit on address space that was half of what a
// window took at its start (299 of 428 MB on 15 processors), and a Qt thread that could make no
// arena died of it. One heap measured no slower for the load. Before any thread starts.
void UseOneHeapArena();
