#pragma once
// Counts the memory allocations of the calling thread between Start and
// Stop, in this program and in every plug-in module it loads (they reach the
// program's operator new).
namespace alloccount {

void Start();
// The number of allocations since Start.
long Stop();

} // namespace alloccount
